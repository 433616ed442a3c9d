#include "pdf/assemble.h"

bool AssemblePdf(const SourceList&, const Settings&, const wchar_t*) { return false; }
