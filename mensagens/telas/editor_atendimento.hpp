#pragma once
// The full-page editor of one piece of an inbox's service desk: a saved
// reply, a macro, a label, an article, or the desk's configuration. It edits
// a copy and hands back the whole edited object; it sends nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/valor_json.hpp"
#include "mensagens/atendente/porta_atendimento_conversa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct EditorAtendimento {
  std::string tipo; // "respostas", "macros", "etiquetas", "artigos" or "config"
  std::string idioma;
  RetratoAtendimento retrato;
  std::optional<ValorJson> item; // none for a new item and for the config
  std::vector<ValorJson> pessoas; // objects with id, nome (or name), papel
};

// The editor's page ("editor-atendimento"). `aoFechar` runs once, with the
// edited object on "Salvar", or with none when the page goes away unsaved.
GtkWidget* EditorAtendimentoPage(EditorAtendimento editor, std::function<void(std::optional<ValorJson>)> aoFechar);

namespace editor_atendimento {

using Json = nlohmann::ordered_json;

// The working copy at opening: a deep copy of the config, the item or an
// empty object; the config gets its empty hours, teams and rating channels.
Json dadosIniciais(const EditorAtendimento& editor);
std::string tituloDoTipo(std::string_view tipo); // Portuguese source text

// "HH:MM" with two digits each.
std::string textoDaHora(std::int64_t minutos);
// Minutes of a text that splits at ":" into exactly two whole numbers.
std::optional<std::int64_t> minutosDoTexto(std::string_view texto);
// 00:00 to 23:59, and 24:00.
bool horaValida(std::string_view texto);
std::optional<std::int64_t> inteiroDoTexto(std::string_view texto);
// A whole number from 1 to `maximo`.
bool numeroValido(std::string_view texto, std::int64_t maximo);

// Saved only with at least one action and "resolver" nowhere but last.
bool macroPodeSalvar(const Json& acoes);
constexpr std::size_t kMaximoDeAcoes = 10;
constexpr std::size_t kMaximoDeIntervalos = 4;

// The actions of `dados.acoes` as a list of objects.
Json acoesDe(const Json& dados);
void trocarTipoDaAcao(Json& dados, std::size_t indice, const std::string& tipo);
void alternarAnexo(Json& dados, const std::string& id, bool marcado);

void ligarHorarioComercial(Json& dados, bool ligado);
// False when the day already holds the maximum of intervals.
bool adicionarIntervalo(Json& dados, const std::string& dia);
void removerIntervalo(Json& dados, const std::string& dia, std::size_t indice);

void alternarMembro(Json& equipe, const std::string& pessoa, bool marcado);
Json novaEquipe(std::string_view idioma, std::int64_t agoraMicrossegundos);

// The SLA minutes shown for a priority: element 0 first reply, 1 resolution.
std::int64_t minutosDoSla(const Json& dados, const std::string& prioridade, int elemento);
void definirSla(Json& dados, const std::string& prioridade, int elemento, std::int64_t minutos);
void alternarCanal(Json& dados, const std::string& canal, bool marcado);
std::int64_t limiteDiario(const Json& dados);

// People who may be assigned or made team members: every role but "ver".
std::vector<Json> pessoasAtribuiveis(const std::vector<ValorJson>& pessoas);
std::string nomeDaPessoa(const Json& pessoa);

} // namespace editor_atendimento

} // namespace zerezi
