#pragma once
// The Jet functions and text ordering every connection of the files installs: month(), year(),
// now(), DateAdd() and the rest, jetdate() and jetcat() for translated statements, and NOCASE as
// the ledger's ordering (textordering.h).
#include "dataaccess/textordering.h"

struct sqlite3;

bool installJetFunctions(sqlite3 *db);
