// Reading navigation files into the waypoint graph: every element and attribute, the first node
// and edge that stay, the final node, and bad files (missing, cut short, bad numbers) that are
// reported and leave a sound graph.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "gameplay/ai/NavigationManager.h"
#include "gameplay/ai/WaypointGraph.h"
#include "support/TemporaryFolder.h"

namespace {

// Exercises the XML reader against a graph of its own, so each case can inspect the nodes,
// neighbours and final id that parsing left behind. XML goes in as a string through read, or from
// a temporary file through loadFile, and the reader writes what it finds into graph. Complaints
// arrive on standard error, which readCapturing stores in output for comparison. The closing test
// uses the shared instances instead of the fixture, to show that they are joined to each other.
class NavigationManagerTest : public ::testing::Test {
protected:
    bool read(const std::string& xml) {
        std::istringstream stream(xml);
        // The second argument stands in for the file name and comes back in messages, as in
        // "navigation file test:4:".
        return reader.xmlParseStream(stream, "test");
    }
    // Reads with the developer output captured into `output`.
    bool readCapturing(const std::string& xml) {
        // Google Test allows one capture at a time, so nothing may return between this call and
        // GetCapturedStderr.
        testing::internal::CaptureStderr();
        const bool ok = read(xml);
        output = testing::internal::GetCapturedStderr();
        return ok;
    }
    std::string writeFile(const std::string& name, const std::string& text) {
        const std::string path = (folder.path() / name).string();
        // The unnamed stream is destroyed at the end of the statement, so the text is flushed and
        // closed before the path is handed out. An existing file of that name is overwritten.
        std::ofstream(path) << text;
        return path;
    }

    // No line is ever blocked here, as reading needs no sight test. Declared before reader, which
    // is constructed from it.
    WaypointGraph graph{[](const btVector3&, const btVector3&) { return false; }};
    NavigationManager reader{graph};
    TemporaryFolder folder;
    std::string output;
};

TEST_F(NavigationManagerTest, ReadsNodesEdgesAndTheFinalNode) {
    ASSERT_TRUE(readCapturing(R"(<?xml version="1.0"?>
<navigation>
  <node id="1" pos_x="1.5" pos_y="-2" pos_z="3.25"/>
  <node id="2" pos_x="10" pos_z="4" final="no"/>
  <node id="3"/>
  <group><node id="4" pos_x="7" pos_y="1" pos_z="7"/></group>
  <edges id="1"><edge id="2" distance="9.5"/><edge id="3"/></edges>
  <edges id="2"><edge id="1" distance="9.5"/></edges>
  <edge id="3" distance="1"/>
  <unknown id="9" pos_x="1"/>
</navigation>)")) << reader.lastError;
    ASSERT_EQ(graph.getNodes().size(), 4u);
    EXPECT_EQ(graph.getNodePosition(1), btVector3(1.5f, -2, 3.25f));
    EXPECT_EQ(graph.getNodePosition(1).w(), 0.0f);
    EXPECT_EQ(graph.getNodePosition(2), btVector3(10, 0, 4)) << "an absent attribute reads as 0";
    EXPECT_EQ(graph.getNodePosition(3), btVector3(0, 0, 0));
    // A node kept without one of its coordinates is told, with the file and line, as is the
    // edge left out.
    EXPECT_EQ(output,
              "navigation file test:4: a \"node\" element: \"pos_y\" is missing: read as 0\n"
              "navigation file test:5: a \"node\" element: \"pos_x\" is missing: read as 0; \"pos_y\" is missing: read "
              "as 0; \"pos_z\" is missing: read as 0\n"
              "navigation file test:9: a \"edge\" element is left out: it stands outside any \"edges\" element\n");
    EXPECT_EQ(graph.getNodePosition(4), btVector3(7, 1, 7)) << "wherever it is nested";
    EXPECT_EQ(graph.finalNodeId, 2) << "\"final\" whatever its value";
    const WaypointNode* first = graph.getNode(1);
    // The edge to node 3 has no distance and is kept with length 0; unlike a missing coordinate,
    // this adds no message to the output compared above.
    EXPECT_EQ(first->neighbours, (std::map<int, float>{{2, 9.5f}, {3, 0.0f}}));
    EXPECT_EQ(first->parent, -1);
    EXPECT_EQ(first->cost, -1.0f);
    EXPECT_EQ(graph.getNode(2)->neighbours, (std::map<int, float>{{1, 9.5f}}));
    EXPECT_TRUE(graph.getNode(3)->neighbours.empty()) << "an edge after its edges element belongs to no node";
    // Back to -1 once the edges element closes, which is why the later stray edge finds no owner.
    EXPECT_EQ(reader.currentNodeId, -1);
}

TEST_F(NavigationManagerTest, TheFirstNodeAndEdgeStayAndTheLastFinalMarkWins) {
    // Lengths 8 and 3 both repeat the edge from 5 to 6, one inside the same edges element and one
    // in a second element for node 5; the 2 read first stays.
    ASSERT_TRUE(read(R"(<n>
  <node id="5" pos_x="1" final=""/>
  <node id="6" pos_x="2" final="1"/>
  <node id="5" pos_x="99"/>
  <edges id="5"><edge id="6" distance="2"/><edge id="6" distance="8"/></edges>
  <edges id="5"><edge id="6" distance="3"/></edges>
</n>)"));
    EXPECT_EQ(graph.getNodePosition(5).x(), 1.0f);
    EXPECT_EQ(graph.getNode(5)->neighbours.at(6), 2.0f);
    EXPECT_EQ(graph.finalNodeId, 6);
    // Emptied for the next level, the final id stays unless the next file marks another.
    graph.clear();
    // Node 6 is no longer in the graph at this point, yet its id is still the final one.
    ASSERT_TRUE(read(R"(<n><node id="1"/></n>)"));
    EXPECT_EQ(graph.finalNodeId, 6);
}

TEST_F(NavigationManagerTest, BadNumbersAreReportedAndTheirElementsLeftOut) {
    const struct {
        const char* element;
        const char* named;  // the attribute the message names
    } cases[] = {
        {R"(<node id="x" pos_x="1"/>)", "\"id\" is \"x\""},
        {R"(<node id="1.5"/>)", "\"id\" is \"1.5\""},
        {R"(<node id="99999999999"/>)", "\"id\" is \"99999999999\""},
        {R"(<node id="" />)", "\"id\" is \"\""},
        {R"(<node id="1" pos_x="abc"/>)", "\"pos_x\" is \"abc\""},
        {R"(<node id="1" pos_y="2,5"/>)", "\"pos_y\" is \"2,5\""},
        {R"(<node id="1" pos_z="nan"/>)", "\"pos_z\" is \"nan\""},
        {R"(<node id="1" pos_z="1e60"/>)", "\"pos_z\" is \"1e60\""},
        {R"(<node id="1" pos_x="-inf"/>)", "\"pos_x\" is \"-inf\""},
        {R"(<edges id="1"><edge id="q" distance="1"/></edges>)", "\"id\" is \"q\""},
        {R"(<edges id="1"><edge id="2" distance="far"/></edges>)", "\"distance\" is \"far\""},
        {R"(<edges id="1"><edge id="2" distance="-3"/></edges>)", "-3 is negative"},
        {R"(<edges id="1"><edge id="2" distance="inf"/></edges>)", "\"distance\" is \"inf\""},
        {R"(<edges id="one"><edge id="2" distance="1"/></edges>)", "\"id\" is \"one\""},
        {R"(<edges id="7"><edge id="2" distance="1"/></edges>)", "node 7 is not defined"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        graph.clear();
        // Node 2 gives the edges an existing target and shows that a rejected element leaves
        // earlier nodes alone.
        graph.addNode(2, btVector3(4, 4, 4));
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        const bool defineOne = std::string(c.element).rfind("<edges", 0) == 0;
        const std::string before = defineOne ? R"(<node id="1" pos_x="1"/>)" : "";
        // A bad number costs only its element: the parse itself still succeeds.
        ASSERT_TRUE(readCapturing("<nav>" + before + c.element + "</nav>"));
        EXPECT_NE(output.find(c.named), std::string::npos) << output;
        EXPECT_NE(output.find("left out"), std::string::npos) << output;
        EXPECT_EQ(output.rfind("navigation file test:1: ", 0), 0u) << "the file and line of the element";
        // The same reader serves all cases, so the count has to start afresh with each parse.
        // Where the edges element itself is refused, the edge inside it is not counted a second
        // time.
        EXPECT_EQ(reader.rejectedElements, 1);
        EXPECT_EQ(graph.getNodes().size(), defineOne ? 2u : 1u) << "only the nodes read well";
        if (const WaypointNode* one = graph.getNode(1)) EXPECT_TRUE(one->neighbours.empty());
    }
    // Blanks around a number are not an error.
    graph.clear();
    // The character reference puts a real newline after 2.5; a literal one would be normalised to
    // a space. All three coordinates are given, since a missing one would put a message in the
    // output.
    ASSERT_TRUE(readCapturing(R"(<nav><node id=" 3 " pos_x=" 2.5&#10;" pos_y="0" pos_z="1 "/></nav>)"));
    EXPECT_EQ(output, "");
    EXPECT_EQ(graph.getNodePosition(3).x(), 2.5f);
}

TEST_F(NavigationManagerTest, AMissingOrCutShortFileIsReportedAndLeavesTheGraphEmpty) {
    // Gives the failed load something to remove, so an empty graph afterwards proves that loadFile
    // clears it even when the file does not exist.
    graph.addNode(1, btVector3(1, 1, 1));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.loadFile((folder.path() / "none.xml").string()));
    output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("none.xml"), std::string::npos) << output;
    EXPECT_NE(output.find("not found"), std::string::npos) << output;
    EXPECT_TRUE(graph.getNodes().empty());

    const std::string whole = R"(<navigation>
  <node id="1" pos_x="1"/>
  <node id="2" pos_x="2"/>
  <edges id="1"><edge id="2" distance="1"/></edges>
</navigation>
)";
    // Cut anywhere, the file is refused and nothing of it stays, nor its open edges element.
    for (size_t cut : {size_t(0), size_t(13), size_t(40), whole.find("<edge "), whole.size() - 10}) {
        // The cuts fall in an empty file, after the root tag, after node 1 (13 + 27 = 40
        // characters), inside the open edges element, and within the closing root tag when all
        // nodes and edges have been read.
        SCOPED_TRACE(cut);
        const std::string path = writeFile("cut.xml", whole.substr(0, cut));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(reader.loadFile(path));
        output = testing::internal::GetCapturedStderr();
        EXPECT_NE(output.find("XML Parser error"), std::string::npos) << output;
        EXPECT_TRUE(graph.getNodes().empty());
    }
    const std::string path = writeFile("whole.xml", whole);
    // The same reader has just failed on every cut, so success here shows that no state of a
    // broken parse carries over.
    ASSERT_TRUE(reader.loadFile(path)) << reader.lastError;
    EXPECT_EQ(reader.currentNodeId, -1);
    EXPECT_EQ(graph.getNodes().size(), 2u);
    EXPECT_EQ(graph.getNode(1)->neighbours.at(2), 1.0f);
}

TEST(GameNavigationManager, FillsTheGamesGraph) {
    std::istringstream stream(R"(<n><node id="4" pos_x="2" final="1"/></n>)");
    // Both instances are shared by the whole process. Since the first node of an id stays, the
    // position expected below relies on no earlier test having left a node 4.
    ASSERT_TRUE(NavigationManager::getInstance().xmlParseStream(stream, "test"));
    EXPECT_EQ(WaypointGraph::getInstance().getNodePosition(4), btVector3(2, 0, 0));
    EXPECT_EQ(WaypointGraph::getInstance().finalNodeId, 4);
}

}  // namespace
