#pragma once
// The ledger's text ordering, whatever engine sorts: letter case ignored, digits and Latin letters
// before Chinese, and Chinese by pronunciation. The files' engine sorts its NOCASE texts with it,
// the server has the same ordering as a collation of its own, and the recordset sorts with it in
// memory.

// Compares two UTF-8 texts as the ledger orders them.
int jetCompare(const char *a, int aLength, const char *b, int bLength);

// Forgets the sort keys the ordering keeps, so tests see it from an empty store.
void forgetKeptSortKeys();
