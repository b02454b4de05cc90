// The level file's guards, navigation graph and camera rails, read by the level reader: the
// behaviour each "ai" type gives, waypoints, posts and partners on the guards of their kind
// only, the graph of each level replacing the previous one's, and the rails handed to the
// camera system.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "core/World.h"
#include "core/entity/EntityManager.h"
#include "core/physics/PhysicsSystem.h"
#include "core/scene/TSceneManager.h"
#include "gameplay/ai/BTComponent.h"
#include "gameplay/ai/BTGatekeeper.h"
#include "gameplay/ai/BTPatrol.h"
#include "gameplay/ai/BTSystem.h"
#include "gameplay/ai/EnemyDataComponent.h"
#include "gameplay/ai/WaypointGraph.h"
#include "graphics/camera/CameraSystem.h"
#include "support/TemporaryFolder.h"

namespace {

// Loads level XML from strings through the TSceneManager singleton and looks the guards up by name
// afterwards. The systems involved are singletons, so what a level leaves in them would reach the
// next test. Camera rails are not cleaned here; the tests that use them call clearRails
// themselves.
class GuardElements : public testing::Test {
protected:
    void SetUp() override {
        entities.destroyAllEntities();
        WaypointGraph::getInstance().clear();
    }
    // The entities go first. The behaviour system then gets one update with no time passing before
    // it is cleared, and the physics world and the graph follow.
    void TearDown() override {
        entities.destroyAllEntities();
        BTSystem::getInstance().update(0.0f);
        BTSystem::getInstance().clear();
        PhysicsSystem::getInstance().clear();
        WaypointGraph::getInstance().clear();
    }

    // The objects and elements in a scene of the cemetery's navigation, on the lines after it.
    static std::string scene(const std::string& body) {
        return "<scene nav=\"cementerio_nav.xml\">\n" + body + "\n</scene>";
    }
    // The result only says that the XML was well formed: damaged elements still give true and show
    // up in messages. Google Test allows one stderr capture at a time, so nothing may leave this
    // function between the two capture calls.
    bool load(const std::string& xml) {
        std::istringstream stream(xml);
        testing::internal::CaptureStderr();
        bool ok = TSceneManager::getInstance()->xmlParseStream(stream, "test.xml");
        messages = testing::internal::GetCapturedStderr();
        return ok;
    }
    // An object with a transform at (x, 1, 0) and whatever elements follow.
    static std::string guard(const std::string& name, const std::string& elements, float x = 0) {
        // The transform is nine numbers of an identity rotation and then the position. It stands
        // before the extra elements because a behaviour is refused without it. There are no line
        // feeds, so all messages about one guard carry the same line number.
        return "<obj><name>" + name + "</name><type>ENEMY</type><transform>1 0 0 0 1 0 0 0 1 " + std::to_string(x) +
               " 1 0</transform>" + elements + "</obj>";
    }
    // Gives null for an unknown name as well as for an entity without a behaviour.
    BehaviourTree* treeOf(const char* name) {
        Entity* entity = entities.findEntityByName(name);
        BTComponent* component = entity ? entities.getComponent<BTComponent>(entity) : nullptr;
        return component ? component->tree : nullptr;
    }
    // A tree of the other kind gives null too, so a non-null result also proves the kind.
    BTPatrol* patrol(const char* name) { return dynamic_cast<BTPatrol*>(treeOf(name)); }
    BTGatekeeper* keeper(const char* name) { return dynamic_cast<BTGatekeeper*>(treeOf(name)); }

    EntityManager& entities = EntityManager::getInstance();
    // What the latest load wrote to stderr. The next load replaces it, so check it before loading
    // again.
    std::string messages;
};

}  // namespace

TEST_F(GuardElements, TheAiTypeChoosesTheGuardsBehaviour) {
    // The type is compared with its case: "Patroller" is as unknown as a missing type, and such an
    // object gets neither a behaviour nor enemy data.
    ASSERT_TRUE(load("<scene>" + guard("walker", "<ai type=\"patroller\"/>") + guard("keeper", "<ai type=\"gatekeeper\"/>") +
                     guard("other", "<ai type=\"Patroller\"/>") + guard("untyped", "<ai/>") + "</scene>"));
    EXPECT_NE(patrol("walker"), nullptr);
    EXPECT_NE(keeper("keeper"), nullptr);
    EXPECT_EQ(entities.getComponent<BTComponent>(entities.findEntityByName("walker"))->kind, BTComponent::Patrol);
    EXPECT_EQ(entities.getComponent<BTComponent>(entities.findEntityByName("keeper"))->kind, BTComponent::Gatekeeper);
    for (const char* name : {"other", "untyped"}) {
        Entity* entity = entities.findEntityByName(name);
        EXPECT_EQ(entities.getComponent<BTComponent>(entity), nullptr) << name;
        EXPECT_EQ(entities.getComponent<EnemyDataComponent>(entity), nullptr) << name;
    }
    EXPECT_NE(entities.getComponent<EnemyDataComponent>(entities.findEntityByName("walker")), nullptr);
}

TEST_F(GuardElements, WaypointsMakeThePatrolLoopInFileOrder) {
    // Three things must leave the loop alone: the gatekeeper elements on the walker, the missing
    // pos_y, which reads as 0, and the last waypoint. That one stands outside any object, so it
    // must not go to "idle", the guard read just before it.
    ASSERT_TRUE(load("<scene>" +
                     guard("walker", "<ai type=\"patroller\"/><waypoint pos_x=\"1\" pos_y=\"1\" pos_z=\"2\"/>"
                                     "<waypoint pos_x=\"-3\" pos_z=\"4.5\"/><waypoint pos_x=\"7\" pos_y=\"1\" pos_z=\"0\"/>"
                                     "<gk_pos pos_x=\"9\"/><lookAt pos_x=\"9\"/><talk_to enemy=\"walker\"/>") +
                     guard("idle", "<ai type=\"patroller\"/>") + "<waypoint pos_x=\"5\"/></scene>"));
    BTPatrol* walker = patrol("walker");
    ASSERT_NE(walker, nullptr);
    const std::vector<btVector3> loop = {btVector3(1, 1, 2), btVector3(-3, 0, 4.5f), btVector3(7, 1, 0)};
    EXPECT_EQ(walker->waypoints, loop);
    EXPECT_TRUE(patrol("idle")->waypoints.empty()) << "a patroller without waypoints has an empty loop";
}

TEST_F(GuardElements, PostsFacingsAndPartnersGoToGatekeepersOnly) {
    // "first" asks for "later", which has not been read yet, and gets nobody. "second" then asks
    // for "first", which exists by now, and that one request links both. The waypoint on a
    // gatekeeper is ignored.
    ASSERT_TRUE(load("<scene>" +
                     guard("first", "<ai type=\"gatekeeper\"/><gk_pos pos_x=\"-2\" pos_y=\"1\" pos_z=\"0\"/>"
                                    "<lookAt pos_x=\"-2\" pos_y=\"1\" pos_z=\"10\"/><talk_to enemy=\"later\"/>"
                                    "<waypoint pos_x=\"3\"/>",
                           -2) +
                     guard("second", "<ai type=\"gatekeeper\"/><gk_pos pos_x=\"2\" pos_y=\"1\" pos_z=\"0\"/>"
                                     "<lookAt pos_x=\"2\" pos_y=\"1\" pos_z=\"10\"/><talk_to enemy=\"first\"/>",
                           2) +
                     guard("later", "<ai type=\"gatekeeper\"/>") + guard("lonely", "<ai type=\"gatekeeper\"/><talk_to/>") +
                     "</scene>"));
    BTGatekeeper* first = keeper("first");
    BTGatekeeper* second = keeper("second");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->postPosition, btVector3(-2, 1, 0));
    // The facing is stored as a direction of length 1 from the post to the lookAt point: (-2, 1,
    // 10) less (-2, 1, 0) is (0, 0, 10), which becomes (0, 0, 1).
    EXPECT_NEAR((first->postDirection - btVector3(0, 0, 1)).length(), 0.0f, 1e-6f);
    // The partner must come earlier in the file: "first" named one that came later.
    EXPECT_EQ(second->partner, first->owner);
    // The link runs both ways, and a partner is kept as the other guard's entity, not as its tree.
    EXPECT_EQ(first->partner, second->owner);
    EXPECT_EQ(keeper("later")->partner, nullptr);
    EXPECT_EQ(keeper("lonely")->partner, nullptr);
}

TEST_F(GuardElements, ATalkPartnerThatIsTheGuardItselfOrNoGatekeeperIsIgnored) {
    // The four requests are the guard itself, a patroller, an object without behaviour and a name
    // that does not exist. None may set a partner.
    ASSERT_TRUE(load("<scene>" + guard("walker", "<ai type=\"patroller\"/>") + guard("crate", "") +
                     guard("keeper", "<ai type=\"gatekeeper\"/><talk_to enemy=\"keeper\"/><talk_to enemy=\"walker\"/>"
                                     "<talk_to enemy=\"crate\"/><talk_to enemy=\"nobody\"/>") +
                     "</scene>"));
    EXPECT_EQ(keeper("keeper")->partner, nullptr);
}

TEST_F(GuardElements, ABehaviourNeedsItsTransformFirstAndComesOnce) {
    // "early" has its <ai> before its transform, so it gets no behaviour and its waypoint has
    // nothing to go to. The <ai> at the end stands outside any object and must do no harm.
    ASSERT_TRUE(load("<scene><obj><name>early</name><ai type=\"patroller\"/><waypoint pos_x=\"1\"/>"
                     "<transform>1 0 0 0 1 0 0 0 1 0 1 0</transform></obj>" +
                     guard("twice", "<ai type=\"patroller\"/><ai type=\"gatekeeper\"/>") + "<ai type=\"patroller\"/></scene>"));
    EXPECT_EQ(treeOf("early"), nullptr);
    EXPECT_NE(messages.find("early"), std::string::npos) << messages;
    EXPECT_NE(patrol("twice"), nullptr) << "the first behaviour stays";
    Entity* twice = entities.findEntityByName("twice");
    // A second <ai> that added its components before being refused would raise this count.
    EXPECT_EQ(entities.getComponentsOfEntity(twice)->size(), 3u) << "transform, behaviour, enemy data";
}

TEST_F(GuardElements, EachLevelReadsItsOwnGraphAndALevelWithoutOneHasNone) {
    TemporaryFolder folder;
    std::filesystem::create_directories("data/scenes");
    // Node 2 carries "final" with an empty value and still becomes the final node.
    folder.write("data/scenes/one_nav.xml",
                 "<navigation><node id=\"1\" pos_x=\"0\" pos_y=\"1\" pos_z=\"0\"/>"
                 "<node id=\"2\" pos_x=\"4\" pos_y=\"1\" pos_z=\"0\" final=\"\"/>"
                 "<edges id=\"1\"><edge id=\"2\" distance=\"4\"/></edges></navigation>");
    folder.write("data/scenes/two_nav.xml", "<navigation><node id=\"7\" pos_x=\"9\" pos_y=\"1\" pos_z=\"9\"/></navigation>");
    WaypointGraph& graph = WaypointGraph::getInstance();

    // The "nav" attribute holds a bare file name, while the files lie under data/scenes.
    ASSERT_TRUE(load("<scene subFile=\"one\" nav=\"one_nav.xml\"/>"));
    EXPECT_EQ(graph.getNodes().size(), 2u);
    EXPECT_EQ(graph.finalNodeId, 2);
    ASSERT_TRUE(load("<scene subFile=\"two\" nav=\"two_nav.xml\"/>"));
    // A count of one shows that the two nodes of the first level were dropped and not merged with
    // node 7.
    ASSERT_EQ(graph.getNodes().size(), 1u);
    EXPECT_EQ(graph.getNodes().begin()->first, 7);
    ASSERT_TRUE(load("<scene subFile=\"three\"/>"));
    EXPECT_TRUE(graph.getNodes().empty()) << "the previous level's graph is gone";
    EXPECT_EQ(messages, "test.xml:1: Level element <scene>: names no navigation file (\"nav\"); the level has no "
                        "waypoint graph\n");
    // The graph is filled again first. Without this it would still be empty from the level before,
    // and the check after the missing file would prove nothing.
    ASSERT_TRUE(load("<scene subFile=\"one\" nav=\"one_nav.xml\"/>"));
    ASSERT_TRUE(load("<scene subFile=\"four\" nav=\"missing_nav.xml\"/>"));
    EXPECT_TRUE(graph.getNodes().empty());
    EXPECT_NE(messages.find("missing_nav.xml"), std::string::npos) << messages;
}

TEST_F(GuardElements, RailElementsGoToTheCameraSystem) {
    CameraSystem& cameras = CameraSystem::getInstance();
    // The fixture leaves the rails alone, so they are emptied here and again at the end.
    cameras.clearRails();
    // One cam_pos stands directly in the scene and one inside an object; both join rail 40 in file
    // order. Coordinates left out of the second read as 0.
    ASSERT_TRUE(load("<scene><cam_pos id=\"40\" x=\"1\" y=\"2\" z=\"3\"/><obj><cam_pos id=\"40\" x=\"4\"/></obj>"
                     "<cam_lookAt id=\"40\" x=\"5\" y=\"6\" z=\"7\"/>"
                     "<cam_timing id=\"40\" time=\"3\" start_delay=\"0.5\" finish_delay=\"1\" from_player=\"true\"/>"
                     "<cam_timing id=\"40\" time=\"6\" to_player=\"true\"/></scene>"));
    const CameraRails& rails = cameras.getRails();
    ASSERT_EQ(rails.railPositions.at(40).size(), 2u);
    EXPECT_EQ(rails.railPositions.at(40)[0], Vector4(1, 2, 3, 0));
    EXPECT_EQ(rails.railPositions.at(40)[1], Vector4(4, 0, 0, 0));
    EXPECT_EQ(rails.railLookAts.at(40).at(0), Vector4(5, 6, 7, 0));
    // The second timing replaces the first; the ends stay those of the first.
    EXPECT_EQ(rails.railTimings.at(40).duration, 6.0f);
    // The second timing gives no start_delay, so the 0.5 of the first does not live on: the timing
    // is replaced as a whole, not field by field.
    EXPECT_EQ(rails.railTimings.at(40).startDelay, 0.0f);
    EXPECT_TRUE(rails.railEnds.at(40).fromPlayer);
    EXPECT_FALSE(rails.railEnds.at(40).toPlayer);
    cameras.clearRails();
}

// Damaged rail elements are reported once each, naming the file, line and element, and no value
// that is not finite reaches the camera: such a point is left out, such a time or delay is 0.
TEST_F(GuardElements, DamagedRailElementsAreReportedOnceAndKeepNothingThatIsNotFinite) {
    CameraSystem& cameras = CameraSystem::getInstance();
    // A reference to the live rails, so the checks below see what the latest load stored.
    const CameraRails& rails = cameras.getRails();
    // A rail whose only point was left out may have no entry at all, and at() would throw for it.
    // Such a rail counts as one without points.
    auto positions = [&](int id) { return rails.railPositions.count(id) ? rails.railPositions.at(id) : CameraRails::Points(); };
    auto lookAts = [&](int id) { return rails.railLookAts.count(id) ? rails.railLookAts.at(id) : CameraRails::Points(); };
    // Several faults in one element make one message, joined by "; " in a fixed order: id, x, y, z
    // for points, and time, start_delay, finish_delay for timings. 1e39 is beyond the largest
    // float, about 3.4e38, so it counts as not finite. "3m" keeps the number it starts with, and
    // the blank in " 0" is accepted without a word.
    const struct {
        const char* element;
        std::string message;  // after "test.xml:2: Level element <...>: "; empty for none
        std::function<bool()> stored;
    } cases[] = {
        {"<cam_pos id=\"5\" x=\"nan\" y=\"1\" z=\"2\"/>",
         "\"x\" is \"nan\", not a finite number; the point is left out of rail 5", [&] { return positions(5).empty(); }},
        {"<cam_lookAt id=\"5\" x=\"1\" y=\"inf\" z=\"1e39\"/>",
         "\"y\" is \"inf\", not a finite number; \"z\" is \"1e39\", not a finite number; the point is left out of rail 5",
         [&] { return lookAts(5).empty(); }},
        {"<cam_pos id=\"5\" x=\"up\" y=\"2\" z=\"3m\"/>",
         "\"x\" is \"up\", not a number: read as 0; \"z\" is \"3m\", not a number: read as 3",
         [&] { return positions(5) == CameraRails::Points{Vector4(0, 2, 3, 0)}; }},
        {"<cam_pos id=\"intro\" x=\"1\" y=\"2\" z=\"3\"/>", "\"id\" is \"intro\", not a whole number: read as 0",
         [&] { return positions(0) == CameraRails::Points{Vector4(1, 2, 3, 0)}; }},
        {"<cam_lookAt x=\"1\"/>",
         "\"id\" is missing: read as 0; \"y\" is missing: read as 0; \"z\" is missing: read as 0",
         [&] { return lookAts(0) == CameraRails::Points{Vector4(1, 0, 0, 0)}; }},
        // A value that is missing or empty reads as 0, as C reads it, and says so.
        {"<cam_pos id=\"5\" x=\"\" y=\"2\"/>", "\"x\" is empty: read as 0; \"z\" is missing: read as 0",
         [&] { return positions(5) == CameraRails::Points{Vector4(0, 2, 0, 0)}; }},
        {"<cam_timing id=\"9\" start_delay=\"\" finish_delay=\"1\"/>",
         "\"time\" is missing: read as 0; \"start_delay\" is empty: read as 0; "
         "rail 9 runs for 0 seconds: it ends as it starts",
         [&] { return rails.railTimings.at(9).duration == 0 && rails.railTimings.at(9).finishDelay == 1; }},
        {"<cam_timing id=\"5\" time=\"0\" start_delay=\"1\"/>",
         "\"finish_delay\" is missing: read as 0; rail 5 runs for 0 seconds: it ends as it starts",
         [&] { return rails.railTimings.at(5).duration == 0 && rails.railTimings.at(5).startDelay == 1; }},
        {"<cam_timing id=\"6\" time=\"nan\" start_delay=\"inf\" finish_delay=\"2\"/>",
         "\"time\" is \"nan\", not a finite number: read as 0; \"start_delay\" is \"inf\", not a finite number: read as 0; "
         "rail 6 runs for 0 seconds: it ends as it starts",
         [&] {
             // Two of the three values are not finite and become 0, while the good finish_delay
             // beside them is kept. The zero time then adds the remark about the rail's length.
             const RailTiming& t = rails.railTimings.at(6);
             return t.duration == 0 && t.startDelay == 0 && t.finishDelay == 2;
         }},
        {"<cam_timing id=\"7\" time=\"4\" start_delay=\"0\" finish_delay=\"-1e39\"/>",
         "\"finish_delay\" is \"-1e39\", not a finite number: read as 0",
         [&] { return rails.railTimings.at(7).duration == 4 && rails.railTimings.at(7).finishDelay == 0; }},
        {"<cam_timing id=\"8\" time=\"4.5\" start_delay=\" 0\" finish_delay=\"0.5\" to_player=\"true\"/>", "",
         [&] { return rails.railTimings.at(8).duration == 4.5f && rails.railEnds.at(8).toPlayer; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        // Cases share rail numbers and compare whole point lists, so points from an earlier case
        // would make a later one fail.
        cameras.clearRails();
        ASSERT_TRUE(load(scene(c.element)));
        // Cuts the element's name out of its text: in "<cam_pos id=..." the blank is at index 8,
        // so seven characters from index 1 give "cam_pos". A case must therefore have a blank
        // right after the name.
        const std::string name = std::string(c.element).substr(1, std::string(c.element).find(' ') - 1);
        // The whole output is compared, so a second report of the same fault fails as well.
        EXPECT_EQ(messages, c.message.empty() ? "" : "test.xml:2: Level element <" + name + ">: " + c.message + "\n");
        EXPECT_TRUE(c.stored());
    }
    cameras.clearRails();
}

// Damaged guard elements are reported once each, naming the file, line and element; the level
// loads on with what the guard can still do: a coordinate that is not finite reads as 0, a
// partner that is not an earlier gatekeeper is none, a patroller without waypoints stands idle.
TEST_F(GuardElements, DamagedGuardElementsAreReportedOnceEach) {
    const struct {
        const char* name;
        std::string level;               // the objects, each on a line of its own after "<scene>"
        std::vector<std::string> lines;  // the messages, in order
        std::function<bool()> read;
    } cases[] = {
        {"a waypoint beyond a float and not a number",
         guard("walker", "<ai type=\"patroller\"/><waypoint pos_x=\"nan\" pos_y=\"1e39\" pos_z=\"2\"/>"
                         "<waypoint pos_x=\"3\" pos_y=\"1\" pos_z=\"north\"/>"),
         {"test.xml:2: Level element <waypoint>: \"pos_x\" is \"nan\", not a finite number: read as 0; "
          "\"pos_y\" is \"1e39\", not a finite number: read as 0",
          "test.xml:2: Level element <waypoint>: \"pos_z\" is \"north\", not a number: read as 0"},
         [this] { return patrol("walker")->waypoints == std::vector<btVector3>{btVector3(0, 0, 2), btVector3(3, 1, 0)}; }},
        {"a post and a facing that are not finite",
         guard("keeper", "<ai type=\"gatekeeper\"/><gk_pos pos_x=\"2\" pos_y=\"1\" pos_z=\"-inf\"/>"
                         "<lookAt pos_x=\"2\" pos_y=\"1\" pos_z=\"5\"/>"),
         {"test.xml:2: Level element <gk_pos>: \"pos_z\" is \"-inf\", not a finite number: read as 0"},
         [this] {
             // The infinite pos_z reads as 0, which puts the post at (2, 1, 0). The facing point
             // (2, 1, 5) is then 5 straight ahead along z, so the direction is (0, 0, 1).
             return keeper("keeper")->postPosition == btVector3(2, 1, 0) &&
                    keeper("keeper")->postDirection == btVector3(0, 0, 1);
         }},
        {"partners that are no earlier gatekeeper",
         guard("crate", "") + "\n" +
             guard("walker", "<ai type=\"patroller\"/><waypoint pos_x=\"1\" pos_y=\"1\" pos_z=\"0\"/>") + "\n" +
             guard("keeper", "<ai type=\"gatekeeper\"/><talk_to enemy=\"later\"/><talk_to enemy=\"keeper\"/>"
                             "<talk_to enemy=\"crate\"/><talk_to enemy=\"walker\"/><talk_to/>") +
             "\n" + guard("later", "<ai type=\"gatekeeper\"/>"),
         {"test.xml:4: Level element <talk_to>: no entity before it is named \"later\"; \"keeper\" talks with nobody",
          "test.xml:4: Level element <talk_to>: \"keeper\" names itself; it talks with nobody",
          "test.xml:4: Level element <talk_to>: \"crate\" is no gatekeeper; \"keeper\" talks with nobody",
          "test.xml:4: Level element <talk_to>: \"walker\" is no gatekeeper; \"keeper\" talks with nobody",
          "test.xml:4: Level element <talk_to>: names no \"enemy\"; \"keeper\" talks with nobody"},
         [this] { return keeper("keeper")->partner == nullptr && keeper("later")->partner == nullptr; }},
        {"a patroller without waypoints",
         guard("idle", "<ai type=\"patroller\"/>") + "\n" + guard("walker", "<ai type=\"patroller\"/><waypoint/>"),
         {"test.xml:2: Level element <obj>: patroller \"idle\" has no waypoints; it stands idle where it is placed",
          "test.xml:3: Level element <waypoint>: \"pos_x\" is missing: read as 0; \"pos_y\" is missing: read as 0; "
          "\"pos_z\" is missing: read as 0"},
         [this] { return patrol("idle")->waypoints.empty() && patrol("walker")->waypoints.size() == 1; }},
        {"a waypoint, a post and a facing without one of their coordinates",
         guard("walker", "<ai type=\"patroller\"/><waypoint pos_x=\"1\" pos_z=\"2\"/>"
                         "<waypoint pos_x=\"\" pos_y=\"1\" pos_z=\"3\"/>") +
             "\n" +
             guard("keeper",
                   "<ai type=\"gatekeeper\"/><gk_pos pos_x=\"2\" pos_y=\"1\"/><lookAt pos_y=\"1\" pos_z=\"5\"/>", 2),
         {"test.xml:2: Level element <waypoint>: \"pos_y\" is missing: read as 0",
          "test.xml:2: Level element <waypoint>: \"pos_x\" is empty: read as 0",
          "test.xml:3: Level element <gk_pos>: \"pos_z\" is missing: read as 0",
          "test.xml:3: Level element <lookAt>: \"pos_x\" is missing: read as 0"},
         [this] {
             // A missing and an empty coordinate both read as 0, and the point is kept: the first
             // waypoint lacks y and gives (1, 0, 2), the second has an empty x and gives (0, 1,
             // 3).
             return patrol("walker")->waypoints == std::vector<btVector3>{btVector3(1, 0, 2), btVector3(0, 1, 3)} &&
                    keeper("keeper")->postPosition == btVector3(2, 1, 0);
         }},
        {"elements on guards of the other kind, bad as they are, are no concern",
         guard("walker", "<ai type=\"patroller\"/><waypoint pos_x=\"1\" pos_y=\"1\" pos_z=\"0\"/>"
                         "<gk_pos pos_x=\"nan\"/><talk_to enemy=\"nobody\"/>") +
             "\n" + guard("keeper", "<ai type=\"gatekeeper\"/><waypoint pos_x=\"nan\"/>"),
         {}, [this] { return patrol("walker")->waypoints.size() == 1; }},
        {"good partners and points say nothing",
         guard("first", "<ai type=\"gatekeeper\"/><gk_pos pos_x=\" -2\" pos_y=\"1\" pos_z=\"0 \"/>") + "\n" +
             guard("second", "<ai type=\"gatekeeper\"/><talk_to enemy=\"first\"/>"),
         {}, [this] { return keeper("second")->partner == keeper("first")->owner; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse names such as "walker" and "keeper". A guard left from the case before
        // could be found in place of the new one, or be accepted as an earlier partner.
        entities.destroyAllEntities();
        BTSystem::getInstance().update(0.0f);
        ASSERT_TRUE(load(scene(c.level)));
        // The output is split so that the number and the order of messages are compared along with
        // their text. The line feed that ends the last message adds no empty entry, so a case
        // without messages expects an empty list.
        std::vector<std::string> lines;
        std::istringstream in(messages);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        EXPECT_EQ(lines, c.lines) << messages;
        EXPECT_TRUE(c.read());
    }
}
