// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of the main window: captions, menu items and chart titles.
// UTF-8; every caption is written exactly as the user sees it.
#pragma once

namespace tsc::text {

// The window (ends in one space).
inline constexpr char kMainCaption[] = "Thermally Stimulated Current Technique ( TSC法 ) ";

// Fonts the layout names; mapped to installed faces at start-up.
inline constexpr char kFontPGothic[] = "ＭＳ Ｐゴシック";
inline constexpr char kFontPMincho[] = "ＭＳ Ｐ明朝";
inline constexpr char kFontGothic[] = "ＭＳ ゴシック";
inline constexpr char kFontPGothicAscii[] = "MS PGothic";
inline constexpr char kFontPMinchoAscii[] = "MS PMincho";
inline constexpr char kFontGothicAscii[] = "MS Gothic";

// Menu bar.
inline constexpr char kMenuFile[] = "ファイル";
inline constexpr char kMenuOpen[] = "開く";
inline constexpr char kMenuSave[] = "計算結果を保存";
inline constexpr char kMenuDefaults[] = "デフォルトパラメータ";
inline constexpr char kMenuExit[] = "終了";
inline constexpr char kMenuShow[] = "表示";
inline constexpr char kMenuAbout[] = "バージョン情報";
inline constexpr char kMenuHistory[] = "更新履歴等";
inline constexpr char kMenuRun[] = "実行";
inline constexpr char kMenuCalculate[] = "計算実行";
inline constexpr char kMenuClearAll[] = "オールクリア";

// Tabs (one ASCII space between characters).
inline constexpr char kTabCalculation[] = "計 算";
inline constexpr char kTabGraph[] = "グ ラ フ";
inline constexpr char kTabSettings[] = "設 定";

// Tab "計 算".
inline constexpr char kResultsCaption[] = "計算結果";
inline constexpr char kParametersGroup[] = "パラメータ";
inline constexpr char kRunButton[] = "実 行";
inline constexpr char kSaveButton[] = "保 存";
inline constexpr char kClearButton[] = "クリア";
inline constexpr char kStatusBusy[] = "処理中";
inline constexpr char kStatusDone[] = "完 了";

// Parameter rows: name (U+3000 before the symbol) and unit.
inline constexpr char kNameEt[] = "活性化エネルギー　Ｅｔ";
inline constexpr char kNameNu[] = "脱出周波数　νｔ";
inline constexpr char kNameNt[] = "トラップの面密度　Ｎｔ";
inline constexpr char kNameTo[] = "開始温度　Ｔｏ";
inline constexpr char kNameTe[] = "終了温度　Ｔｅ";
inline constexpr char kNameBeta[] = "昇温率　β";
inline constexpr char kNameS[] = "電極面積　Ｓ";
inline constexpr char kUnitEv[] = "[ eV ]";
inline constexpr char kUnitHz[] = "[ Hz ]";
inline constexpr char kUnitCm2[] = "[ cm-2 ]";
inline constexpr char kUnitK[] = "[ K ]";
inline constexpr char kUnitKPerMin[] = "[ K/min ]";
inline constexpr char kUnitMm2[] = "[ mm2 ]";

// Tab "グ ラ フ". The layout's caption of the peak-current label has U+30FC;
// construction replaces it by the U+FF0D form of the unit table.
inline constexpr char kPeakTempCaption[] = "ピーク温度 [ K ]";
inline constexpr char kPeakCurrentLayoutCaption[] = "ピーク電流 [ A ]";

// Tab "設 定".
inline constexpr char kPrecisionGroup[] = "積分精度";
inline constexpr char kIntervalGroup[] = "温度間隔";
inline constexpr char kUnitGroup[] = "単位変換";
inline constexpr char kChangeButton[] = "変 更";
inline constexpr char kPrecisionNote1[] = "※ 基本的に変更しなくても構いません。";
inline constexpr char kPrecisionNote2[] =
    "値を小さくすれば精度は上がりますが、処理時間が長くなります。";
inline constexpr char kIntervalNote1[] = "※ 計算する温度範囲の間隔を指定できます。";
inline constexpr char kIntervalNote2[] = "あまり小さい値を入力すると計算結果が見づらくなります。";
inline constexpr char kUnitNote1[] = "※ 計算で算出された電流値の単位を変更できます。";
inline constexpr char kUnitNote2[] = "単位を変更した後は再度実行して下さい。";

// Chart: the title's first line has two ASCII spaces and one U+3000 after
// "特性"; the axis titles end in one space.
inline constexpr char kChartTitleLine1[] = "熱刺激放出電流特性  　( I-T特性 )";
inline constexpr char kBottomAxisTitle[] = "温度 T ";
inline constexpr char kLeftAxisTitle[] = "熱刺激放出電流　Itsc ";

// An exception that carries no message of its own.
inline constexpr char kUnknownException[] = "不明なエラーが発生しました";

// File dialogs.
inline constexpr char kFileFilter[] = "テキストファイル(*.txt)|*.txt|全てのファイル(*.*)|*.*";
inline constexpr char kDefaultExt[] = "txt";

}  // namespace tsc::text
