#pragma once
// Loading and saving CUE sheets. A sheet is read whole and split into lines at
// CR, LF or CR LF; it is written whole with CR LF after every line, the last
// one included, through the atomic file writer.
//
// Sheets are Windows-1251 text, except that a sheet which begins with a UTF-8
// byte-order mark, or whose bytes are valid UTF-8 and hold a non-ASCII
// character, is read as UTF-8 and written back as UTF-8 (with the mark when it
// had one): reading such a sheet as 1251 and saving it would mangle every
// letter outside ASCII. A 1251 sheet that must take a character the code page
// lacks (a file name, say) is saved as UTF-8 rather than with a '?' in its
// place. A sheet that begins with a UTF-16 byte-order mark (either byte order,
// as some rippers write them) is read as UTF-16 and written back the same way:
// taken as single bytes it would be split inside its characters and ruined.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace cq {

enum class CueEncoding { Cp1251, Utf8, Utf8WithBom, Utf16LeWithBom, Utf16BeWithBom };

struct CueSheet
{
    QStringList lines;
    CueEncoding encoding = CueEncoding::Cp1251;
};

// Bytes -> sheet (encoding detected as above).
CueSheet DecodeCueSheet(const QByteArray &bytes);
// Sheet -> bytes, every line followed by CR LF.
QByteArray EncodeCueSheet(const CueSheet &sheet);

// Lines end at CR, LF or CR LF; a last line without an end counts, an end at
// the very end of the text adds no empty line.
QStringList SplitCueLines(const QString &text);
// Lines joined by CR LF, without a final one (the form keyword normalisation
// works on).
QString JoinCueLines(const QStringList &lines);

// false when the file cannot be read (missing, a folder, no permission).
bool LoadCueSheet(const QString &nativePath, CueSheet *sheet);
// Replaces (or creates) the file; false with *error filled when it fails, and
// then the file on disk is as it was.
bool SaveCueSheet(const QString &nativePath, const CueSheet &sheet, QString *error = nullptr);
// Creates the file only when no file of that name exists: an existing file is
// never replaced. false with *error filled otherwise.
bool SaveNewCueSheet(const QString &nativePath, const CueSheet &sheet, QString *error = nullptr);

} // namespace cq
