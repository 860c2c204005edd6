#include "gbk.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// One conversion with a fresh descriptor; iconv descriptors carry state and are not shared.
class Converter
{
public:
    Converter(const char *to, const char *from) : cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (cd != iconv_t(-1))
            iconv_close(cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;
    bool ok() const { return cd != iconv_t(-1); }
    iconv_t cd;
};

// Length of the GB18030 character that starts at bytes[i], or 0 when the bytes end inside it.
qsizetype characterLength(const QByteArray &bytes, qsizetype i)
{
    const auto lead = uchar(bytes[i]);
    if (lead < 0x80 || lead == 0xFF)
        return 1;
    if (i + 1 >= bytes.size())
        return 0;
    const auto second = uchar(bytes[i + 1]);
    if (second >= 0x30 && second <= 0x39)
        return i + 3 < bytes.size() ? 4 : 0;
    return 2;
}

// The private-use characters glibc's GB18030 has no bytes for, with the bytes the standard gives
// them (see gbk.h).
struct PrivateUse
{
    char16_t unicode;
    const char *bytes;
};
constexpr PrivateUse privateUse[] = {
    {0xE78D, "\x84\x31\x82\x36"}, {0xE78E, "\x84\x31\x82\x38"}, {0xE78F, "\x84\x31\x82\x37"},
    {0xE790, "\x84\x31\x82\x39"}, {0xE791, "\x84\x31\x83\x30"}, {0xE792, "\x84\x31\x83\x31"},
    {0xE793, "\x84\x31\x83\x32"}, {0xE794, "\x84\x31\x83\x33"}, {0xE795, "\x84\x31\x83\x34"},
    {0xE796, "\x84\x31\x83\x35"}, {0xE816, "\xFE\x51"},         {0xE817, "\xFE\x52"},
    {0xE818, "\xFE\x53"},         {0xE81E, "\x82\x35\x90\x37"}, {0xE826, "\x82\x35\x90\x38"},
    {0xE82B, "\x82\x35\x90\x39"}, {0xE82C, "\x82\x35\x91\x30"}, {0xE831, "\xFE\x6C"},
    {0xE832, "\x82\x35\x91\x31"}, {0xE83B, "\xFE\x76"},         {0xE843, "\x82\x35\x91\x32"},
    {0xE854, "\x82\x35\x91\x33"}, {0xE855, "\xFE\x91"},         {0xE864, "\x82\x35\x91\x34"},
};

const char *privateUseBytes(char16_t unicode)
{
    for (const PrivateUse &p : privateUse)
        if (p.unicode == unicode)
            return p.bytes;
    return nullptr;
}

// The private-use character whose bytes start at bytes[i], with their length, or 0.
char16_t privateUseAt(const QByteArray &bytes, qsizetype i, qsizetype *length)
{
    for (const PrivateUse &p : privateUse) {
        const qsizetype n = qsizetype(qstrlen(p.bytes));
        if (i + n <= bytes.size() && memcmp(bytes.constData() + i, p.bytes, size_t(n)) == 0) {
            *length = n;
            return p.unicode;
        }
    }
    return 0;
}

QByteArray encode(const QString &text, bool privateUseToo, bool *complete)
{
    if (complete)
        *complete = true;
    if (text.isEmpty())
        return {};
    Converter conv("GB18030", "UTF-16LE");
    if (!conv.ok())
        return text.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < text.size();) {
        // Convert one character at a time so that a lone surrogate becomes "?" and the rest goes on.
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const QChar *unit = text.constData() + i;
        char *in = const_cast<char *>(reinterpret_cast<const char *>(unit));
        size_t inLeft = size_t(len) * 2;
        char buffer[8];
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(conv.cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
            const char *bytes = privateUseToo && len == 1 ? privateUseBytes(unit->unicode()) : nullptr;
            if (bytes) {
                out += bytes;
            } else {
                out += '?';
                if (complete)
                    *complete = false;
            }
        } else {
            out.append(buffer, qsizetype(sizeof buffer - outLeft));
        }
        i += len;
    }
    return out;
}

} // namespace

QByteArray toGb18030(const QString &text, bool *complete)
{
    return encode(text, true, complete);
}

bool gb18030Holds(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

QByteArray toGbk(const QString &text)
{
    return encode(text, false, nullptr);
}

namespace {

// Appends the characters of bytes [from, to) to out.
void decodeRun(const QByteArray &bytes, qsizetype from, qsizetype to, QString &out)
{
    if (from >= to)
        return;
    Converter conv("UTF-16LE", "GB18030");
    if (!conv.ok()) {
        out += QString::fromLatin1(bytes.constData() + from, to - from);
        return;
    }
    char *in = const_cast<char *>(bytes.constData()) + from;
    size_t inLeft = size_t(to - from);
    while (inLeft > 0) {
        char16_t buffer[256];
        char *outPtr = reinterpret_cast<char *>(buffer);
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(conv.cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(reinterpret_cast<const QChar *>(buffer), qsizetype((sizeof buffer - outLeft) / 2));
        if (r != size_t(-1))
            break;
        if (errno == E2BIG)
            continue;
        if (errno == EINVAL)
            break; // the bytes end inside a character
        qsizetype length = 0;
        const char16_t kept = privateUseAt(bytes, to - qsizetype(inLeft), &length);
        out.append(QChar(kept ? kept : char16_t(QChar::ReplacementCharacter)));
        length = kept ? length : 1;
        in += length;
        inLeft -= size_t(length);
        iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    }
}

} // namespace

QString fromGbk(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    // glibc reads the six two-byte codes of private-use characters as the standard characters
    // that have four-byte codes of their own; they read as what they are.
    qsizetype run = 0;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = characterLength(bytes, i);
        if (length == 0)
            break;
        qsizetype kept = 0;
        if (length == 2 && uchar(bytes[i]) == 0xFE) {
            const char16_t unicode = privateUseAt(bytes, i, &kept);
            if (unicode && kept == 2) {
                decodeRun(bytes, run, i, out);
                out.append(QChar(unicode));
                run = i + 2;
            }
        }
        i += length;
    }
    decodeRun(bytes, run, bytes.size(), out);
    return out;
}

QByteArray gbkPrefix(const QByteArray &bytes, qsizetype maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype end = 0;
    while (end < bytes.size()) {
        const qsizetype len = characterLength(bytes, end);
        if (len == 0 || end + len > maxBytes)
            break;
        end += len;
    }
    return bytes.left(end);
}
