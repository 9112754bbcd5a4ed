// SPDX-License-Identifier: GPL-3.0-or-later
// Messages of the readers of instrument files (Risø BIN/BINX, lexsyg XSYG,
// XLUM), UTF-8. Each "{}" is filled in order; a message about one record
// names the record (1-based, in file order) and then the byte offset or the
// XML element, so that the user can find the place in the file.
#pragma once

namespace tsc::text {

// A file's name before the reader's message: "<file>: <message>".
inline constexpr char kInstrumentMessage[] = "{}: {}";
inline constexpr char kInstrumentNotRegular[] = "{}: 通常のファイルではありません";
inline constexpr char kInstrumentTooLarge[] =
    "ファイルが {} バイトあります（この形式は {} バイトまで読めます）";
inline constexpr char kInstrumentEmpty[] = "ファイルが空です";
inline constexpr char kInstrumentUnknownFormat[] =
    "Risø BIN/BINX、lexsyg XSYG、XLUM のどの形式のファイルでもありません";

// Risø BIN/BINX: record number, then the byte offset where it starts.
inline constexpr char kBinBadVersion[] =
    "レコード {}（{} バイト目）: バージョン {} は読めません（3〜8 を読めます）";
inline constexpr char kBinTruncatedHeader[] =
    "レコード {}（{} バイト目）: ヘッダーが途中で切れています（{} バイト必要ですが、残りは {} バイトです）";
inline constexpr char kBinLengthTooShort[] =
    "レコード {}（{} バイト目）: レコードの長さ LENGTH {} がヘッダーの {} バイトより短いです";
inline constexpr char kBinLengthPastEnd[] =
    "レコード {}（{} バイト目）: レコードの長さ LENGTH {} バイトがファイルの残り {} バイトを超えています"
    "（ファイルが途中で切れているか、LENGTH が壊れています）";
inline constexpr char kBinNegativePoints[] =
    "レコード {}（{} バイト目）: チャンネル数 NPOINTS {} は負です";
inline constexpr char kBinPointsDoNotFit[] =
    "レコード {}（{} バイト目）: チャンネル数 NPOINTS {}（{} バイト）がレコードの長さ LENGTH {} "
    "バイトからヘッダーを除いた {} バイトに収まりません";

// XML files (XSYG, XLUM).
inline constexpr char kXmlBroken[] = "XML として読めません（{} バイト目: {}）";
inline constexpr char kXmlNoRoot[] = "最上位の要素 <{}> がありません";
inline constexpr char kXmlBadNumber[] = "レコード {}（{}）: '{}' は有限の数ではありません";
inline constexpr char kXsygBadPair[] =
    "レコード {}（{}）: '{}' は「時間,値」の組ではありません";
inline constexpr char kXsygTimesNotRising[] =
    "レコード {}（{}）: 時間 {} s が前の点の {} s より後ではありません";
inline constexpr char kXmlMissingCurve[] = "レコード {}（{}）: {}の曲線がありません";
inline constexpr char kXlumNoCurves[] =
    "レコード {}（{}）: <curve> がありません（XLUM のレコードには曲線が 1 つ以上必要です）";
inline constexpr char kXlumMissingAttribute[] = "レコード {}（{}）: 属性 {} がありません";
inline constexpr char kXlumNoRecords[] =
    "<{}> の中に <{}> がありません（XLUM では 1 つ以上必要です）";
inline constexpr char kXlumBadBase64[] =
    "レコード {}（{}）: 値が数の並びでも base64 でもありません（{} 文字目: '{}'）";
inline constexpr char kXlumCountMismatch[] =
    "レコード {}（{}）: 値が {} 個ありますが、時間 tValues は {} 個です";
inline constexpr char kXlumUnknownTemperatureUnit[] =
    "レコード {}（{}）: 温度の単位 '{}' は読めません（K か °C にして下さい）";

// An XML element named in a message: "2 番目の <Curve>" (its place among
// the record's curves, then its name).
inline constexpr char kXmlElementOrdinal[] = "{} 番目の <{}>";
inline constexpr char kXsygCountsCurve[] = "光電子増倍管の計数（curveType=\"measured\" で detector のあるもの）";
inline constexpr char kXsygHeaterCurve[] =
    "ヒーターの測定温度（curveType=\"measured\" stimulator=\"heating element\"）";
inline constexpr char kXlumTemperatureCurve[] = "熱電対の温度（component=\"thermocouple\"）";
inline constexpr char kXlumSignalCurve[] = "発光の信号（温度以外の曲線）";

// pugixml's reasons, by its status.
inline constexpr char kXmlErrorFileOrMemory[] = "読み込めません";
inline constexpr char kXmlErrorTag[] = "タグが壊れています";
inline constexpr char kXmlErrorAttribute[] = "属性が壊れています";
inline constexpr char kXmlErrorEndTag[] = "終了タグが開始タグと合いません";
inline constexpr char kXmlErrorEndOfFile[] = "要素が閉じないままファイルが終わっています";
inline constexpr char kXmlErrorNoElement[] = "要素がありません";
inline constexpr char kXmlErrorOther[] = "書式が壊れています";

// A record as a curve.
inline constexpr char kRecordNotFound[] =
    "レコード {} はありません（このファイルのレコードは 1〜{} です）";
inline constexpr char kRecordNotTl[] =
    "レコード {} は {} のレコードで、TL のグロー曲線ではありません";
inline constexpr char kRecordRegionOfInterest[] =
    "レコード {} は関心領域（ROI）のレコードで、曲線ではありません";
inline constexpr char kRecordNoChannels[] = "レコード {} には計数が読み込まれていません";
inline constexpr char kRecordNoRamp[] =
    "レコード {}: LOW か HIGH が有限の数でないため、チャンネルの温度が決まりません";
inline constexpr char kRecordPlateauWithoutAnTemp[] =
    "レコード {}: 温度を保つ段（TOLDELAY {}、TOLON {}、TOLOFF {}）があるのに AN_TEMP が有限の数ではありません";
inline constexpr char kRecordPlateauChannels[] =
    "レコード {}: TOLDELAY {} + TOLON {} + TOLOFF {} がチャンネル数 {} と合いません";
inline constexpr char kRecordNotFinite[] =
    "レコード {}: {} 番目のチャンネルの温度か信号が有限の数ではありません";
inline constexpr char kRecordTemperatureNotPositive[] =
    "レコード {}: {} 番目のチャンネルの温度 {} °C は 0 K 以下です";
inline constexpr char kRecordTooFewChannels[] =
    "レコード {}: チャンネルが {} 個しかありません（{} 点以上必要です）";
inline constexpr char kRecordTooFewPoints[] =
    "レコード {}: 同じ温度の点をまとめ、温度の戻った点を除くと {} 点しか残りません（{} 点以上必要です）";

}  // namespace tsc::text
