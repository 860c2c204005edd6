#pragma once
// GBK text on disk. GB18030 is the superset of GBK: every GBK character keeps its bytes, and
// every Unicode character has bytes of its own, so nothing typed here is lost on the way out.
#include <QByteArray>
#include <QString>
#include <QStringView>

// A character with no bytes (a lone surrogate) becomes "?". The private-use characters whose
// GBK bytes now stand for standard characters are kept out too: passwords and the skins' names
// keep the bytes they always had.
QByteArray toGbk(const QString &text);
// Text as GB18030 files carry it, every character with bytes of its own: the 24 private-use
// characters glibc has no bytes for get those GB18030 gives them (the 18 whose two-byte codes
// went to standard characters take those characters' former four-byte codes, the six others
// keep their two-byte codes). A lone surrogate, the one thing without bytes, leaves *complete
// false and is written as "?".
QByteArray toGb18030(const QString &text, bool *complete);
// Whether toGb18030 writes every character of the text.
bool gb18030Holds(QStringView text);
// Bytes that are no GB18030 sequence each read as U+FFFD; an incomplete character at the very
// end is dropped. The bytes toGb18030 gives the private-use characters read as those characters.
QString fromGbk(const QByteArray &bytes);
// The longest prefix of at most maxBytes bytes that does not cut a character in two.
QByteArray gbkPrefix(const QByteArray &bytes, qsizetype maxBytes);
