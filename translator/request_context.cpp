#include "translator/request_context.h"

namespace veltrx::xltr {

int readTemplateHeader(RequestContext& r, bool skipMark) {
    const stSVC_STEP* h = r.tmpl.step(0);
    if (!h || h->kind != STEP_HEADER) return -XS_NOT_HEADER;
    r.operation = h->code;
    r.paramSize = h->offset;
    r.objectCount = h->size;
    if (r.operation < XOP_GET || r.operation > XOP_TRAP) return -XS_OPERATION;
    if (r.objectCount == 0 && r.operation != XOP_TRAP) return -XS_NO_OBJECTS;
    auto params = r.block.sub(r.headerSize, r.paramSize);
    if (!params) return -XS_INDEX_FIELD_SMALL;
    r.params = *params;
    r.firstObject = r.tmpl.firstObjectStep(skipMark);
    return 0;
}

std::optional<MutableByteView> inlineValueArea(const RequestContext& r) {
    return r.block.sub(r.headerSize + r.paramSize, r.header->xr_bufSize);
}

}  // namespace veltrx::xltr
