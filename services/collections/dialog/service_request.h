// The collection service's dialog call, by its established name.
#pragma once

#include "services/collections/records.h"

// The dialog of the collection parameters (mode 1: a collection is created from them;
// 0: they are shown only); first is 1 on the first call of a new collection, which
// starts from the defaults, else the dialog shows the parameters as they are. Mode 1
// answers as iSubmitJob (the parameters then hold the user's entries), or 0 when the
// user cancelled; mode 0 answers 0.
int iServiceRequest(veltrx::collections::stCOLLECT_PARAMS* params, int mode, int first);
