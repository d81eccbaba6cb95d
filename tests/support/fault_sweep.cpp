#include "tests/support/fault_sweep.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "host/framework/reference_host.hpp"
#include "tests/support/outlines.hpp"

namespace zan::testing {

namespace {

constexpr std::int32_t kHostHResult = static_cast<std::int32_t>(0x80040A01u);  // the host's own failure code
constexpr char kProduct[] = "Vantor Plugin - Meshpatch.";
const std::size_t kDartPolygons = 2 * (Dart().points.size() - 2);

// A flow: the healthy preparation, the step whose host calls are swept, where
// its failures go, and what the world must hold after a failure.
struct Flow {
    std::string name;
    std::function<void(SweepSession&)> prepare;
    std::function<void(SweepSession&)> step;
    // The trail lines the plug-in adds when host operation `operation` fails.
    std::function<std::vector<std::string>(const std::string& operation)> trail;
    bool reported = true;  // ReportError (the call succeeds) or ReRaiseError (the call fails)
    // The flow's checks after call k of `calls` failed; false when one broke.
    std::function<bool(SweepSession&, std::size_t k, const std::vector<std::string>& calls)> check;
    // The plug-in's steps that can be undone once the healed host has converted once more.
    std::function<std::size_t(std::size_t k, const std::vector<std::string>& calls)> stepsAfterHealing =
        [](std::size_t, const std::vector<std::string>&) { return std::size_t{1}; };
};

// A broken check fails the test and the run.
bool Holds(bool condition, const std::string& flow, std::size_t k, const std::string& what) {
    if (!condition) ADD_FAILURE() << "fault sweep " << flow << ", call " << k << " failing: " << what;
    return condition;
}

// The 1-based place of the first call of `operation`; past the end when there is none.
std::size_t PlaceOf(const std::vector<std::string>& calls, std::string_view operation) {
    return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), operation) - calls.begin()) + 1;
}

// A group in the world is whole: the dart's polygons, each a completed triangle of the group.
bool Whole(const host::World& world, EntityHandle group) {
    const auto& polygons = world.GetGroup(group).Polygons;
    return polygons.size() == kDartPolygons && std::all_of(polygons.begin(), polygons.end(), [&](EntityHandle polygon) {
               const host::Polygon& p = world.GetPolygon(polygon);
               return p.Completed && p.Group == group && p.Vertices.size() == 3;
           });
}

bool AllWhole(const host::World& world) {
    const auto groups = world.GroupsInWorld();
    return std::all_of(groups.begin(), groups.end(), [&](EntityHandle group) { return Whole(world, group); });
}

// How many of the plug-in's undo steps, newest first, undo in turn (each
// taking one group out of the world) before an undo fails.
std::size_t UndoableSteps(SweepSession& session) {
    for (std::size_t steps = 0;; ++steps) {
        const std::size_t before = session.World().GroupsInWorld().size();
        try {
            session.Plugin().Undo();
        } catch (const host::PluginCallFailed&) {
            return steps;
        }
        if (session.World().GroupsInWorld().size() + 1 != before) return steps;
    }
}

std::vector<std::string> Lines(std::initializer_list<const char*> routines) {
    std::vector<std::string> lines;
    for (const char* routine : routines) lines.push_back(std::string(kProduct) + routine);
    return lines;
}

bool NothingInTheWorld(SweepSession& session, std::size_t k, const std::string& flow) {
    return Holds(session.World().GroupsInWorld().empty(), flow, k, "a group in the world") &&
           Holds(session.World().UndoSteps().empty(), flow, k, "the editor heard of a step");
}

std::vector<Flow> Flows() {
    const auto click = Lines({"formTlbrMain.Toolbar1_ButtonClick"});
    const auto attached = [](SweepSession& s) {
        s.Attach();
        s.SelectDart();
    };
    const auto refusal = [click](std::string name, std::function<void(SweepSession&)> select) {
        return Flow{std::move(name),
                    [select](SweepSession& s) {
                        s.Attach();
                        select(s);
                    },
                    [](SweepSession& s) { s.Click(); },
                    [click](const std::string&) { return click; },
                    true,
                    [name](SweepSession& s, std::size_t k, const std::vector<std::string>&) {
                        return NothingInTheWorld(s, k, name) &&
                               Holds(s.Boxes().empty(), name, k, "a refusal box after the host failed");
                    }};
    };
    // A member that reports its failures, with `trail` below the host's
    // source, and adds nothing to the world.
    const auto member = [](std::string name, std::function<void(SweepSession&)> prepare,
                           std::function<void(SweepSession&)> step, std::vector<std::string> trail) {
        return Flow{name,
                    std::move(prepare),
                    std::move(step),
                    [trail](const std::string&) { return trail; },
                    true,
                    [name](SweepSession& s, std::size_t k, const std::vector<std::string>&) {
                        return NothingInTheWorld(s, k, name);
                    }};
    };
    const auto undoTrail = [](const char* action, const char* plug) {
        return [action, plug](const std::string& operation) {
            return operation == "RemoveGroupFromWorld" || operation == "RestoreGroupToWorld" ? Lines({action, plug})
                                                                                             : Lines({plug});
        };
    };
    return {
        {"click", attached, [](SweepSession& s) { s.Click(); }, [click](const std::string&) { return click; }, true,
         [](SweepSession& s, std::size_t k, const std::vector<std::string>& calls) {
             const std::string flow = "click";
             const bool added = k > PlaceOf(calls, "AddGroupToWorld");
             host::World& world = s.World();
             return Holds(world.GroupsInWorld().size() == (added ? 1u : 0u), flow, k, "groups in the world") &&
                    Holds(AllWhole(world), flow, k, "a half-made group in the world") &&
                    Holds(world.UndoSteps().empty(), flow, k, "the editor heard of a failed step");
         },
         // Under the healed host's step, the failed one only if its push succeeded.
         [](std::size_t k, const std::vector<std::string>& calls) {
             return k > PlaceOf(calls, "PushAction") ? std::size_t{2} : std::size_t{1};
         }},
        refusal("refusal of no selection", [](SweepSession& s) { s.World().ClearSelection(); }),
        refusal("refusal of an open track",
                [](SweepSession& s) { s.World().Select(host::kSelectionTrack, s.OpenTrack()); }),
        member(
            "SetHost", [](SweepSession&) {}, [](SweepSession& s) { s.Attach(); }, Lines({"clsPlugin.IPlug_SetHost"})),
        member(
            "SetApplicationLCID", attached, [](SweepSession& s) { s.Plugin().SetApplicationLCID(407); },
            Lines({"clsPlugin.IPlug_SetApplicationLCID"})),
        // As the editor asks for it, after SetHost.
        member(
            "GetToolbarObject", attached, [](SweepSession& s) { s.Plugin().PlaceToolbar(); },
            Lines({"clsPlugin.IPlug_GetToolbarObject"})),
        // Asked for first: the form loads without a string table and reports
        // the tooltip missing, which its Form_Load reports in turn when the
        // host fails that report.
        member(
            "GetToolbarObject before SetHost", [](SweepSession&) {}, [](SweepSession& s) { s.Plugin().PlaceToolbar(); },
            Lines({"Globals.SetInterfaceAccordingToLocale_formTlbrMain", "formTlbrMain.Form_Load"})),
        {"Undo",
         [attached](SweepSession& s) {
             attached(s);
             s.Click();
         },
         [](SweepSession& s) { s.Plugin().Undo(); },
         undoTrail("myActionUndoRedo.ActionUndoRedo_Undo", "clsPlugin.IPlug_Undo"), false,
         [](SweepSession& s, std::size_t k, const std::vector<std::string>&) {
             return Holds(s.World().GroupsInWorld().size() == 1 && AllWhole(s.World()), "Undo", k,
                          "the group left the world");
         },
         // The reference stack hands the action to the redo side before the
         // removal fails; the healed host's push then drops it.
         [](std::size_t k, const std::vector<std::string>& calls) {
             return k < PlaceOf(calls, "RemoveGroupFromWorld") ? std::size_t{2} : std::size_t{1};
         }},
        {"Redo",
         [attached](SweepSession& s) {
             attached(s);
             s.Click();
             s.Plugin().Undo();
         },
         [](SweepSession& s) { s.Plugin().Redo(); },
         undoTrail("myActionUndoRedo.ActionUndoRedo_Redo", "clsPlugin.IPlug_Redo"), false,
         [](SweepSession& s, std::size_t k, const std::vector<std::string>&) {
             return Holds(s.World().GroupsInWorld().empty(), "Redo", k, "the group came back");
         },
         // As for Undo: the action is back on the undo side before the
         // restoration fails, so its undo then fails under the healed step.
         [](std::size_t, const std::vector<std::string>&) { return std::size_t{1}; }},
    };
}

// The step's host calls, in order, as the host traces them.
std::vector<std::string> TraceOf(const Flow& flow) {
    SweepSession session;
    flow.prepare(session);
    host::CallMonitor& monitor = session.World().Calls();
    monitor.SetTracing(true);
    monitor.ClearTrace();
    flow.step(session);
    return monitor.Trace();
}

// Their operation names.
std::vector<std::string> CallsOf(const Flow& flow) {
    std::vector<std::string> calls;
    for (const std::string& call : TraceOf(flow)) calls.push_back(call.substr(0, call.find('(')));
    return calls;
}

const Flow& FlowNamed(const std::vector<Flow>& flows, const std::string& name) {
    const auto flow = std::find_if(flows.begin(), flows.end(), [&](const Flow& f) { return f.name == name; });
    if (flow == flows.end()) throw std::invalid_argument("no sweep flow " + name);
    return *flow;
}

bool RunFailing(const Flow& flow, std::size_t k, const std::vector<std::string>& calls) {
    SweepSession session;
    flow.prepare(session);
    host::World& world = session.World();
    const std::string& operation = calls[k - 1];
    const auto occurrence = static_cast<int>(
        std::count(calls.begin(), calls.begin() + static_cast<long>(k), operation));
    const std::string description = operation + ": the world is locked";
    world.Calls().FailOn(operation, occurrence, {kHostHResult, std::string(host::kHostSource), description});
    const std::size_t errorsBefore = world.Errors().size();

    std::optional<host::PluginCallFailed> failed;
    try {
        flow.step(session);
    } catch (const host::PluginCallFailed& failure) {
        failed = failure;
    }
    std::string trail(host::kHostSource);
    for (const std::string& line : flow.trail(operation)) trail += "\r\n" + line;
    const ErrorRecord expected{kHostHResult, trail, description};

    bool ok = true;
    if (flow.reported) {
        ok &= Holds(!failed, flow.name, k, "the call failed towards the host");
        ok &= Holds(world.Errors().size() == errorsBefore + 1, flow.name, k, "not reported exactly once");
        if (world.Errors().size() == errorsBefore + 1) {
            const host::ReportedError& error = world.Errors().back();
            ok &= Holds(ErrorRecord{error.Number, error.Source, error.Description} == expected, flow.name, k,
                        "reported as " + error.Source + " / " + error.Description);
        }
    } else {
        ok &= Holds(failed && failed->HResult() == kHostHResult && failed->Error() == expected, flow.name, k,
                    failed ? "failed as " + failed->Error().Source + " / " + failed->Error().Description
                           : "the call succeeded");
        ok &= Holds(world.Errors().size() == errorsBefore, flow.name, k, "reported besides failing");
    }
    ok &= flow.check(session, k, calls);

    // The healed host converts as always.
    world.Calls().ClearFailures();
    session.SelectDart();
    const std::size_t groups = world.GroupsInWorld().size();
    const std::size_t steps = world.UndoSteps().size();
    session.Click();
    ok &= Holds(world.GroupsInWorld().size() == groups + 1 && AllWhole(world), flow.name, k,
                "the next click did not add one whole group") &&
          Holds(world.UndoSteps().size() == steps + 1, flow.name, k, "the next click registered no single step") &&
          Holds(world.Errors().size() == errorsBefore + (flow.reported ? 1 : 0), flow.name, k,
                "the next click reported an error") &&
          Holds(UndoableSteps(session) == flow.stepsAfterHealing(k, calls), flow.name, k, "actions on the undo stack");
    return ok;
}

}  // namespace

SweepSession::SweepSession() {
    dart_ = world_->AddTrack("Dart", Dart().points, true);
    open_ = world_->AddTrack("Open", Square().points, false);
    plugin_ = host::LoadPlugin(world_);
    plugin_->WatchMessageBoxes([this](const host::ShownMessageBox& box) { boxes_.push_back(box); });
}

SweepSession::~SweepSession() = default;

void SweepSession::Attach() {
    plugin_->SetHost(application_);
    plugin_->Caption();
    plugin_->ViewMenuEntry();
    plugin_->PlaceToolbar();
    plugin_->SetPluginIndex(3);
    plugin_->SetRootGroup(world_->RootGroup());
}

std::vector<std::string> SweepFlowNames() {
    std::vector<std::string> names;
    for (const Flow& flow : Flows()) names.push_back(flow.name);
    return names;
}

std::vector<std::string> TraceFlow(const std::string& name) { return TraceOf(FlowNamed(Flows(), name)); }

SweepResult SweepFlow(const std::string& name) {
    const auto flows = Flows();
    const Flow& flow = FlowNamed(flows, name);
    const std::vector<std::string> calls = CallsOf(flow);
    SweepResult result{name, calls.size(), 0};
    for (std::size_t k = 1; k <= calls.size(); ++k)
        if (RunFailing(flow, k, calls)) ++result.survived;
    return result;
}

}  // namespace zan::testing
