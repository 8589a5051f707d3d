// The commands that answer about each graph of the input on its own line:
//
//   polynomial   "g : c_n c_(n-1) ... c_0", the integer coefficients of
//                det(xI - M) from x^n down
//   mates        for each graph and each matrix of --matrix, one line:
//                "g M : mates h1 h2 ..." (canonical graph6 forms, sorted),
//                or "g M : determined by its spectrum among all N graphs on
//                n vertices[ with m edges]" where N counts the graphs the
//                spectrum leaves possible, all of them compared ("connected
//                graphs" for L and a connected g; with --among FILE2, "among
//                the N graphs on n vertices of FILE2")
//   closest K    for each graph, "g, h : d" for its K nearest graphs h on
//                as many vertices (all at the K-th distance too; never g or
//                a copy of it), nearest first, from geng (h its graph6 form)
//                or --among FILE2 (h its number there, or its graph6 form)
//
// g is the graph's number, or its graph6 form with --names graph6.
#ifndef SPECTRAL_SEARCH_PROGRAM_PER_GRAPH_ANSWERS_H
#define SPECTRAL_SEARCH_PROGRAM_PER_GRAPH_ANSWERS_H

#include "cluster/cluster.h"
#include "parts/run_request.h"
#include "program/result_output.h"
#include "program/structured_output.h"

namespace spectral::search {

// Rank 0 writes the answers into out (the caller closes it), as rows of
// `data` when it is given (--format csv or json: one row per graph, per
// graph and matrix for mates, per pair for closest); under several ranks
// mates spreads each graph's candidates over them.  Throws error::usage,
// before anything is written, for a query geng cannot make candidates for
// (more than 32 vertices without --among).
void answer_each_graph(const run_request& chosen, const cluster& ranks, result_output& out,
                       structured_output* data = nullptr);

}  // namespace spectral::search

#endif
