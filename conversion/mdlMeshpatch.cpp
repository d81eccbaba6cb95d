#include "conversion/mdlMeshpatch.hpp"
// Placeholder until the conversion lands.
namespace zan {
EntityHandle ConvertTrackToPolygons(const EntityHandle&) { return 0; }
}
