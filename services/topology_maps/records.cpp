#include "services/topology_maps/records.h"

namespace veltrx::topo {

const char* topoErrorText(int id) {
    switch (id) {
        case TOPO_ERR_BAD_REP_NMM:
            return "Bad rep NMM address";
        case TOPO_ERR_NO_TOPOLOGY:
            return "Can not get topology information from rep NMM";
        case TOPO_ERR_READ_WORK_FILE:
            return "Failed to read work file";
        case TOPO_ERR_CREATE_WORK_FILE:
            return "Unable to create work file, disk is full";
        case TOPO_ERR_POST_MESSAGE:
            return "PostMessage() failed";
        case TOPO_ERR_INIT:
            return "Failed to initialize";
        case TOPO_ERR_BAD_NMM_TABLE:
            return "Bad NMM table";
        case TOPO_ERR_TABLE_OVERFLOW:
            return "Internal table overflow";
        case TOPO_ERR_NMM_NO_RESPONSE:
            return "Some NMM in the Flatnet do not respond";
        case TOPO_ERR_INTERNAL:
            return "Internal error, unable to build topology map";
        default:
            return "";
    }
}

}  // namespace veltrx::topo
