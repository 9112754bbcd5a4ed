// SPDX-License-Identifier: GPL-3.0-or-later
// Texts of the update history window and of the version box (UTF-8).
// The maker, author and dates are invented for this program; they name no
// real person or institution.
#pragma once

#include <string>
#include <string_view>

namespace tsc::text {

inline constexpr char kHistoryCaption[] = "更新履歴";
inline constexpr char kHistoryCloseCaption[] = "閉じる";
inline constexpr char kVersionBoxCaption[] = "バージョン情報";

// Invented maker and author, short enough that the maker line, indented
// to the right, still fits the history window's width.
inline constexpr char kMakerInstitution[] = "架空学院";
inline constexpr char kMakerDepartment[] = "電子工学科";
inline constexpr char kAuthorLaboratory[] = "物性研究室";
inline constexpr char kAuthorStudentNumber[] = "T99E017";
inline constexpr char kAuthorFamilyName[] = "架空";
inline constexpr char kAuthorGivenName[] = "一郎";

// Invented dates: full-width digits and full stops; a one-digit day stands
// after one U+3000 so the entries stay aligned.
inline constexpr char kDateVer12[] = "２００２．１２．　４";
inline constexpr char kDateVer11[] = "２００２．１１．１１";
inline constexpr char kDateVer10[] = "２００１．１２．　７";
inline constexpr char kDateVer08[] = "２００１．１１．１９";
inline constexpr char kDateVer01[] = "２００１．１０．　２";
inline constexpr char kProductionDate[] = "2002.12.4";

inline constexpr char kIdeographicSpace[] = "　";  // U+3000

namespace detail {

// n copies of `piece`; the indents are counted, not typed, so they stay exact.
inline std::string Repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

inline std::string Ideo(int n) { return Repeat(kIdeographicSpace, n); }
inline std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

}  // namespace detail

// The twenty lines of the history window, joined by "\n" (no final break).
inline std::string HistoryText() {
  using detail::Ideo;
  using detail::Spaces;
  const std::string lines[] = {
      Ideo(3),
      Ideo(2) + "この度は私のTSC法による熱刺激放出特性計算プログラムをダウンロードしていただき誠に有難うござい",
      Ideo(1) + "ます。",
      Ideo(1) + "このプログラムは私の所属する研究室のゼミの課題として作り始めたもので、現",
      Ideo(1) + "在も開発中ですが、今後のバージョンアップでより使いやすくしていく予定です。",
      Ideo(2) + "このプログラムはフリーウェアです。なお、このプログラムで生じた損害は一切責任を取れませんのであ",
      Ideo(1) + "しからず。",
      "",
      "",
      Ideo(33) + kMakerInstitution + Ideo(2) + kMakerDepartment,
      "",
      Ideo(38) + kAuthorLaboratory + Ideo(2) + kAuthorStudentNumber + Ideo(1) +
          kAuthorFamilyName + Ideo(1) + kAuthorGivenName,
      "",
      "",
      Ideo(1) + "・更新履歴",
      Spaces(6) + kDateVer12 + Ideo(1) + "Ver.1.2" + Spaces(4) +
          "保存したデータをグラフソフトでも使えるように改良。",
      Ideo(3) + kDateVer11 + Ideo(1) + "Ver.1.1" + Ideo(2) +
          "実行結果の電流値の単位を変更できるように改良。",
      Ideo(3) + kDateVer10 + Ideo(1) + "Ver.1.0" + Ideo(2) +
          "リリース版。とりあえず一通り使えます。（笑）",
      Ideo(3) + kDateVer08 + Ideo(1) + "Ver.0.8" + Ideo(2) +
          "積分精度と温度間隔の変更ができるように設定項目を追加。",
      Ideo(3) + kDateVer01 + Ideo(1) + "Ver.0.1" + Ideo(2) + "開発着手。" + Ideo(1),
  };
  std::string text;
  for (const std::string& line : lines) {
    if (&line != &lines[0]) text += '\n';
    text += line;
  }
  return text;
}

// The nine lines of the version box, joined by "\n"; every second one empty.
inline std::string VersionBoxText() {
  using detail::Ideo;
  using detail::Spaces;
  return std::string("TSC法による熱刺激放出電流特性") + Ideo(1) + "Ver.1.2" + "\n" +
         "\n" +
         " 製作者" + Ideo(1) + " " + kMakerInstitution + Ideo(1) + kMakerDepartment + "\n" +
         "\n" +
         Ideo(3) + Spaces(7) + kAuthorLaboratory + "\n" +
         "\n" +
         " " + Ideo(2) + Spaces(20) + kAuthorStudentNumber + Spaces(2) + kAuthorFamilyName +
         " " + kAuthorGivenName + "\n" +
         "\n" +
         " 製作日" + Ideo(1) + " " + kProductionDate;
}

}  // namespace tsc::text
