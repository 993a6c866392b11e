#pragma once
// The scope that names a group of tool calls for everything below it, and
// the interleaved accordion that holds the group's tools card, whose open
// state is remembered under that name.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AcaoDaIa;
class Store;

// Wraps `conteudo` (taken) under the scope `id`, named "escopo-da-sanfona".
GtkWidget* EscopoDaSanfona(const std::string& id, GtkWidget* conteudo);
// A new id: the views below that read it are brought up to date.
void definirEscopoDaSanfona(GtkWidget* escopo, const std::string& id);
// The id of the nearest enclosing scope; none outside any.
std::optional<std::string> escopoDaSanfonaDe(GtkWidget* w);

struct EntradasDaSanfonaIntercalada {
  const std::vector<AcaoDaIa>* acoes = nullptr; // the group's finished calls; read during the call only
  std::vector<std::string> emCurso;              // labels of its calls still running
  std::optional<std::pair<std::string, std::int64_t>> progresso; // only with running calls
};

// One tools card keyed by the enclosing scope, read again whenever the
// widget is placed elsewhere or its scope changes.
GtkWidget* SanfonaIntercaladaDeAcoes(const Store& store, const EntradasDaSanfonaIntercalada& entradas);
void atualizarSanfonaIntercaladaDeAcoes(GtkWidget* sanfona, const EntradasDaSanfonaIntercalada& entradas);

} // namespace zerezi
