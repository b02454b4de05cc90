#pragma once
// Reads a level's navigation file into a waypoint graph:
//   <node id="3" pos_x="1" pos_y="0" pos_z="-2" final="..."/>   a node; "final" (any value)
//                                                               makes it the crow's goal
//   <edges id="3"> <edge id="4" distance="2.5"/> ... </edges>    one-way edges from node 3
// Other elements, the root among them, are ignored. An absent attribute reads as 0. The first
// node of an id and the first edge between two nodes stay.
//
// Bad data is reported on the developer output, with the file and line, and leaves the graph
// sound: a node or an edge with a value that is not a number (or a negative or infinite length)
// is left out, as are edges under a node the file has not defined and edges outside any "edges"
// element; a node without one of its coordinates is kept with 0 there.
#include <map>
#include <string>

#include "core/scene/CXMLParser.h"

class WaypointGraph;

class NavigationManager : public CXMLParser {
public:
    // The game's reader, filling WaypointGraph::getInstance().
    static NavigationManager& getInstance();

    explicit NavigationManager(WaypointGraph& graph) : graph_(graph) {}

    // Reads the file into the graph. A file that cannot be opened or parsed is reported with
    // the parser's message and leaves the graph empty rather than half read.
    bool loadFile(const std::string& path);

    void onParseStart() override;
    void onStartElement(const std::string& name, std::map<std::string, std::string>& attributes) override;
    void onEndElement(const std::string& name) override;

    // The node whose edges are being read, -1 outside an "edges" element.
    int currentNodeId = -1;
    // Elements left out for bad data in the latest read.
    int rejectedElements = 0;

private:
    void reject(const char* element, const std::string& why);

    WaypointGraph& graph_;
    bool insideEdges_ = false;
};
