// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/analysis/curve_loading.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <variant>

#include "analysis/files/binary_text.h"
#include "core/errors.h"
#include "text/analysis_ui_texts.h"
#include "ui/analysis/window_text.h"
#include "ui/command_guard.h"

namespace tsc::ui::analysis {

namespace {

using tsc::analysis::CurveReadCancelled;

// An analysis is a few kilobytes; a run's points make it at most a few tens
// of MB.
constexpr qint64 kLargestAnalysis = 64 * 1024 * 1024;

// The load functions call this between steps and between hashed blocks, and the throw unwinds the
// whole read. Relaxed order is enough, because the flag is read for its own value and guards no
// other data.
void StopIfCancelled(const std::atomic<bool>& cancel) {
  if (cancel.load(std::memory_order_relaxed)) throw CurveReadCancelled();
}

// What `work` gives; a failure, other than the cancel, becomes the exception
// box's message instead.
template <class Work>
auto OrSayWhy(Work&& work, LoadFailure& failure) -> std::optional<decltype(work())> {
  // The cancel has its own handler ahead of the catch-all. Without it, a cancelled read would come
  // back as an ordinary failure and the user would get an error box for a read they stopped.
  try {
    return work();
  } catch (const CurveReadCancelled&) {
    throw;
  } catch (...) {
    // The message is taken while the handler is still running, since std::current_exception gives
    // the exception only until the handler ends.
    failure = {LoadFailure::Kind::kError,
               QString::fromStdString(ExceptionMessage(std::current_exception()))};
  }
  return std::nullopt;
}

// Reads the curve in `scale`, or says why not; `note` (when given) says
// whether the header's unit decided the temperatures.
std::optional<tsc::analysis::MeasuredCurve> ReadOrSayWhy(
    const QString& path, const CurveReadFunction& read, const std::atomic<bool>& cancel,
    LoadFailure& failure,
    tsc::analysis::TemperatureScale scale = tsc::analysis::TemperatureScale::kKelvin,
    QString* note = nullptr) {
  tsc::analysis::CurveReadOptions options;
  // The options hold a pointer to the caller's flag, so the flag must outlive the read.
  options.cancel = &cancel;
  options.scale = scale;
  return OrSayWhy(
      [&] {
        tsc::analysis::MeasuredCurve curve = read(NativePath(path), options);
        // Written after the read has succeeded, because the text depends on the curve; after a
        // failure the note stays as the caller left it.
        if (note) *note = QString::fromStdString(tsc::analysis::TemperatureUnitNote(curve, options));
        return curve;
      },
      failure);
}

// The curve of one record of an instrument's file, as a saved analysis
// names it, or why not.
std::optional<tsc::analysis::MeasuredCurve> ReadRecordOrSayWhy(const QString& path, int record,
                                                               const std::atomic<bool>& cancel,
                                                               LoadFailure& failure) {
  return OrSayWhy(
      [&] {
        tsc::analysis::files::InstrumentReadOptions options;
        options.cancel = &cancel;
        const auto wanted = static_cast<std::size_t>(record);
        // The filter asks for the channels of the one record whose number matches, as a saved
        // analysis needs a single curve out of a file that may hold many.
        options.keepChannels = [wanted](const tsc::analysis::files::InstrumentRecord& r) {
          return r.number == wanted;
        };
        const tsc::analysis::files::InstrumentFile file = tsc::analysis::files::ReadInstrumentFile(
            NativePath(path), options);
        return tsc::analysis::files::CurveOfRecord(file, wanted).curve;
      },
      failure);
}

}  // namespace

// Tries three readings in turn on the first 4096 bytes: an instrument's file, then other binary
// data, then text for `read`. On return, either curve or instrument is set, or failure says why
// neither is.
CurveLoad LoadCurveFile(const QString& path, const CurveReadFunction& read,
                        const std::atomic<bool>& cancel, tsc::analysis::TemperatureScale scale) {
  CurveLoad load;
  load.path = path;
  {
    const std::string name = NativePath(path);
    std::ifstream file(name, std::ios::binary);
    // A file that cannot be opened skips the sniffing and goes on to `read` below, whose exception
    // then supplies the message.
    if (file) {
      std::string first(4096, '\0');
      file.read(first.data(), static_cast<std::streamsize>(first.size()));
      // A file shorter than 4096 bytes is cut to what was read. Otherwise the zero bytes filling
      // the rest of the buffer would be judged as part of the file.
      first.resize(static_cast<std::size_t>(file.gcount()));
      // An instrument's file is binary (BIN) or XML: its own reader, before
      // the text reader's binary check would refuse it.
      if (tsc::analysis::files::DetectInstrumentFormat(name, first)) {
        file.close();
        tsc::analysis::files::InstrumentReadOptions options;
        options.cancel = &cancel;
        // This `read` is the instrument's result and hides the parameter of the same name inside
        // the block. When it is empty, OrSayWhy has already filled load.failure.
        auto read = OrSayWhy(
            [&] { return tsc::analysis::files::ReadInstrumentFile(name, options); }, load.failure);
        if (!read) return load;
        load.instrument =
            std::make_shared<const tsc::analysis::files::InstrumentFile>(std::move(*read));
        load.sha256 = FileSha256(path, &cancel);
        return load;
      }
      if (tsc::analysis::LooksBinary(first)) {
        load.failure = {LoadFailure::Kind::kBinary, QFileInfo(path).fileName()};
        return load;
      }
    }
  }
  load.curve = ReadOrSayWhy(path, read, cancel, load.failure, scale, &load.note);
  // The hash is a second pass over the file, so it is spared when there is no curve to go with it.
  if (load.curve) load.sha256 = FileSha256(path, &cancel);
  return load;
}

// Parses the analysis first, then gets its curve: from one record of an instrument's file, from a
// curve file through `read`, or from the points stored in the analysis itself. load.saved is
// filled at the very end, so its presence means that the curve is there too.
AnalysisLoad LoadAnalysis(const QString& path, const QByteArray& json, const QString& fileName,
                          const CurveReadFunction& read, const std::atomic<bool>& cancel) {
  AnalysisLoad load;
  load.fileName = fileName;
  // Set in advance for the early returns below, whether the file cannot be opened, is too large or
  // does not parse. A curve that fails to read overwrites it with the reader's own message.
  load.failure = {LoadFailure::Kind::kNotAnAnalysis, fileName};
  QByteArray bytes = json;
  if (!path.isEmpty()) {
    QFile file(path);
    // The size is checked before readAll, so an oversized file is never taken into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestAnalysis) return load;
    bytes = file.readAll();
  }
  StopIfCancelled(cancel);
  // The JSON parser has no cancel hook; it takes about 0.2 s on 35 MB of
  // embedded points, and a cancel meanwhile is seen just after it.
  tsc::analysis::SavedAnalysisRead parsed = tsc::analysis::ReadSavedAnalysis(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  StopIfCancelled(cancel);
  auto* saved = std::get_if<tsc::analysis::SavedAnalysis>(&parsed);
  if (!saved) return load;
  const QString curvePath = QString::fromStdString(saved->curvePath);
  if (!curvePath.isEmpty()) {
    // Neither call passes a temperature scale or a note, so a text curve is read with the default,
    // kelvin.
    std::optional<tsc::analysis::MeasuredCurve> curve =
        saved->curveRecord ? ReadRecordOrSayWhy(curvePath, *saved->curveRecord, cancel, load.failure)
                           : ReadOrSayWhy(curvePath, read, cancel, load.failure);
    if (!curve) return load;
    load.curve = std::move(*curve);
    load.curveSha256 = FileSha256(curvePath, &cancel);
    // A curve file that reads but cannot be hashed gives an empty string here, which counts as
    // changed against any hash that was saved.
    load.curveChanged = load.curveSha256 != QString::fromStdString(saved->curveSha256);
  } else {
    load.curve.temperaturesK = saved->temperaturesK;
    load.curve.signal = saved->signal;
    load.curve.heatingRateKPerMin = saved->heatingRateKPerMin;
  }
  // Moved last, because the path, the saved hash and the stored points above are still read from
  // *saved.
  load.saved = std::move(*saved);
  return load;
}

void ShowLoadFailure(Dialogs& dialogs, QWidget* owner, const LoadFailure& failure) {
  // There is no default case, so a compiler that checks enum switches can point here when a Kind
  // is added.
  switch (failure.kind) {
    case LoadFailure::Kind::kBinary:
    case LoadFailure::Kind::kNotAnAnalysis:
      dialogs.MessageBox(owner, QString::fromUtf8(text::kAnalysisCaption),
                         Fill(failure.kind == LoadFailure::Kind::kBinary ? text::kBinaryFile
                                                                         : text::kNotAnAnalysis,
                              {failure.text}),
                         BoxIcon::kWarning);
      return;
    case LoadFailure::Kind::kError:
      // The analysis window's own title, over the window it concerns, as
      // its other boxes.
      dialogs.MessageBox(owner, QString::fromUtf8(text::kAnalysisCaption),
                         QString::fromStdString(tsc::ExceptionBoxText(failure.text.toStdString())),
                         BoxIcon::kError);
      return;
  }
}

// Reads blocks of 1 MiB. A file of 2.5 MiB takes three reads, the last one short; a file of
// exactly 2 MiB also takes three, the last one giving nothing.
QString FileSha256(const QString& path, const std::atomic<bool>* cancel) {
  std::ifstream file(NativePath(path), std::ios::binary);
  if (!file) return QString();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // In blocks, so that a cancel is seen within a few milliseconds.
  std::string block(std::size_t{1} << 20, '\0');
  for (;;) {
    if (cancel) StopIfCancelled(*cancel);
    file.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::streamsize got = file.gcount();
    // The bytes are added before the stream's state is tested, because the short last read sets
    // the fail bit and still delivers data.
    if (got > 0) hash.addData(QByteArrayView(block.data(), static_cast<qsizetype>(got)));
    if (!file) break;
  }
  // After a read error the hash covers just part of the file, so it is dropped rather than
  // returned as the file's own.
  if (file.bad()) return QString();
  return QString::fromLatin1(hash.result().toHex());
}

std::string NativePath(const QString& path) {
  const std::string encoded = QFile::encodeName(path).toStdString();
  std::error_code error;
  // The usual case ends here: no U+FFFD in the path, or a file whose name really contains that
  // character.
  if (!path.contains(QChar::ReplacementCharacter) ||
      std::filesystem::exists(std::filesystem::path(encoded), error))
    return encoded;
  // Part by part: the parts that encode back are taken as they are.
  const QStringList parts = path.split(QLatin1Char('/'));
  // Splitting drops the leading slash, so an absolute path gets its root back here; a relative one
  // starts empty and stays relative.
  std::filesystem::path found = path.startsWith(QLatin1Char('/')) ? "/" : "";
  for (const QString& part : parts) {
    // Empty parts come from the leading slash and from doubled ones, as in a//b.
    if (part.isEmpty()) continue;
    const std::filesystem::path direct = found / QFile::encodeName(part).toStdString();
    if (!part.contains(QChar::ReplacementCharacter) || std::filesystem::exists(direct, error)) {
      found = direct;
      continue;
    }
    // Matches are counted, not just found, since different byte names can decode to the same text.
    // With a UTF-8 locale, the bytes 61 E9 and 61 E8 both show as "a" followed by U+FFFD, and
    // choosing one could open the wrong file.
    std::optional<std::filesystem::path> match;
    int matches = 0;
    // An empty path cannot be listed, so the first part of a relative path is looked up in ".";
    // the result is still built from `found`, without the dot.
    const std::filesystem::path folder = found.empty() ? std::filesystem::path(".") : found;
    // The error_code forms do not throw. A folder that cannot be opened yields no entries, and the
    // path as encoded is returned below.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
      const std::string name = it->path().filename().native();
      if (QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size()))) != part)
        continue;
      ++matches;
      match = found / name;
    }
    if (matches != 1) return encoded;
    found = *match;
  }
  return found.native();
}

}  // namespace tsc::ui::analysis
