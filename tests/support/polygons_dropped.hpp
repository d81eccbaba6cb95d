// A host that keeps no world, for timing and weighing the conversion alone:
// the track's points come from the reference world, the polygons go nowhere.
// Every call is still counted by the world's CallMonitor, and the polygon
// made last can be walked vertex by vertex as in a real host, so the
// conversion makes the very calls it makes through the reference host.
#pragma once

#include <string>

#include "host/framework/reference_host.hpp"

namespace zan::testing {

class PolygonsDropped : public host::ReferenceHostServices {
public:
    using ReferenceHostServices::ReferenceHostServices;

    EntityHandle CreatePolygon() override {
        Count(host::HostOperation::CreatePolygon);
        vertices_ = 0;
        return 1;
    }
    void AddPolygonVertex(EntityHandle, const VertexRecord&) override {
        Count(host::HostOperation::AddPolygonVertex);
        ++vertices_;
    }
    void CompletePolygon(EntityHandle) override { Count(host::HostOperation::CompletePolygon); }
    void AddPolygonToGroup(EntityHandle, EntityHandle) override { Count(host::HostOperation::AddPolygonToGroup); }
    void GetPolygonVector4(EntityHandle, Vector4&) override { Count(host::HostOperation::GetPolygonVector4); }
    // Vertex k of the polygon made last is handle k.
    VertexHandle GetFirstPolygonVertex(EntityHandle) override {
        Count(host::HostOperation::GetFirstPolygonVertex);
        return vertices_ > 0 ? 1 : 0;
    }
    VertexHandle GetNextPolygonVertex(VertexHandle vertex) override {
        Count(host::HostOperation::GetNextPolygonVertex);
        return vertex < vertices_ ? vertex + 1 : 0;
    }
    void SetVertexVector4(VertexHandle, const Vector4&) override { Count(host::HostOperation::SetVertexVector4); }

private:
    void Count(host::HostOperation operation) {
        GetWorld().Calls().Enter(operation, [operation] { return std::string(host::NameOf(operation)); });
    }

    VertexHandle vertices_ = 0;  // of the polygon made last
};

}  // namespace zan::testing
