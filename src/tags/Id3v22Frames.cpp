/*
 * Carries ID3v2.2 frames into version 2.3 form. Three-letter ids are looked up in a fixed table of
 * pairs. The picture and linked-information frames also get their data rewritten, because their
 * 2.2 layouts name things by three-letter codes. All other frames keep their data unchanged.
 */
#include "tags/Id3v22Frames.h"

#include "tags/TagText.h"

namespace cq {

namespace {

// One row of the mapping; both ids are zero-terminated texts compared against QByteArray.
struct IdPair
{
    const char *v22;
    const char *v23;
};

const IdPair kIds[] = {
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"},
    {"EQU", "EQUA"}, {"GEO", "GEOB"}, {"IPL", "IPLS"}, {"LNK", "LINK"}, {"MCI", "MCDI"},
    {"MLL", "MLLT"}, {"PIC", "APIC"}, {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"},
    {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TAL", "TALB"}, {"TBP", "TBPM"}, {"TCM", "TCOM"},
    {"TCO", "TCON"}, {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDY", "TDLY"}, {"TEN", "TENC"},
    {"TFT", "TFLT"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"}, {"TLE", "TLEN"},
    {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"}, {"TOR", "TORY"},
    {"TOT", "TOAL"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"}, {"TP4", "TPE4"},
    {"TPA", "TPOS"}, {"TPB", "TPUB"}, {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TRK", "TRCK"},
    {"TSI", "TSIZ"}, {"TSS", "TSSE"}, {"TT1", "TIT1"}, {"TT2", "TIT2"}, {"TT3", "TIT3"},
    {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"TCP", "TCMP"}, {"TS2", "TSO2"},
    {"TSA", "TSOA"}, {"TSC", "TSOC"}, {"TSP", "TSOP"}, {"TST", "TSOT"}, {"UFI", "UFID"},
    {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"},
    {"WCP", "WCOP"}, {"WPB", "WPUB"}, {"WXX", "WXXX"},
};

// Only JPG and PNG are matched case-blind. Any other format is lower-cased in its ASCII letters
// and prefixed, e.g. "GIF" becomes "image/gif". "-->" is compared exactly as given.
QByteArray PictureMimeType(const QByteArray &format)
{
    const QByteArray upper = UpperAscii(format);
    if (upper == "JPG")
        return "image/jpeg";
    if (upper == "PNG")
        return "image/png";
    if (format == "-->")
        return format;
    QByteArray lower = format;
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return "image/" + lower;
}

} // namespace

QByteArray Id3v23FrameId(const QByteArray &id22)
{
    for (const IdPair &pair : kIds) {
        // The comparison is exact and case-sensitive, so "pic" finds nothing.
        if (id22 == pair.v22)
            return pair.v23;
    }
    return QByteArray();
}

bool Id3v23FrameData(const QByteArray &id22, const QByteArray &data, QByteArray &out, QString &why)
{
    if (id22 == "PIC") {
        // Encoding, image format, picture type: the type, description and
        // picture follow the MIME type as they are.
        if (data.size() < 5) {
            why = QStringLiteral("unsupported tag feature: damaged ID3v2.2 frame PIC");
            return false;
        }
        // The encoding byte is kept, the three format bytes become the MIME type ended by a zero
        // byte, and everything from byte 4 (picture type, description, picture) follows unchanged.
        out = data.left(1) + PictureMimeType(UpToZero(data.mid(1, 3))) + '\0' + data.mid(4);
        return true;
    }
    if (id22 == "LNK") {
        // The first three bytes are the linked frame's 2.2 id; data shorter than that, or an id
        // the table lacks, is refused.
        const QByteArray linked = data.size() >= 3 ? Id3v23FrameId(data.left(3)) : QByteArray();
        if (linked.isEmpty()) {
            why = QStringLiteral("ID3v2.2 frame LNK links a frame that has no ID3v2.3 counterpart");
            return false;
        }
        // The 2.3 id replaces the 2.2 one in front, and whatever followed it is carried over as it
        // is.
        out = linked + data.mid(3);
        return true;
    }
    out = data;
    return true;
}

} // namespace cq
