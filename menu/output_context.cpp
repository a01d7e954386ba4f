#include "menu/output_context.h"

namespace tamo {

OutputContext::~OutputContext() {
    if (format == nullptr) return;
    // The file is closed without a trailer: a menu that failed after its
    // header stays as far as it was written.
    if (!(format->oformat->flags & AVFMT_NOFILE) && format->pb != nullptr) avio_closep(&format->pb);
    encoder.reset();
    avformat_free_context(format);
}

}  // namespace tamo
