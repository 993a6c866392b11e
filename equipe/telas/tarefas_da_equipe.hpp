#pragma once
// What the team's tasks and memory tabs read from the service and send back:
// a task's state label and icon, its second line, and the bodies of the new
// task and of the memory item. Pure rules, without GTK.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zerezi {

// The four states of a task, in the order the row's menu offers them.
struct EstadoDaTarefa {
  const char* estado;
  const char* rotulo; // Portuguese source text
  const char* icone;
};
extern const EstadoDaTarefa kEstadosDaTarefa[4];

// The state as shown: any text outside the four reads as "aberta".
const EstadoDaTarefa& estadoDaTarefa(std::string_view estado);
// "<state label> · <responsible person>", or "sem responsável" when nobody is.
std::string linhaDaTarefa(const nlohmann::json& tarefa);
// A text field of a service object as received (a number as its decimal
// text); empty when absent or of another kind.
std::string textoDoCampoDaEquipe(const nlohmann::json& objeto, const char* chave);

// The body of POST /<team>/tarefas: the trimmed title, and the person only
// when one was chosen; none for a blank title (nothing is sent).
std::optional<nlohmann::json> corpoDaNovaTarefa(std::string_view titulo, const std::string& responsavelId);

// The body of POST /<team>/memoria: the texts exactly as typed, and the id
// only when an existing item is edited.
nlohmann::json corpoDaMemoria(const std::string& id, const std::string& pergunta, const std::string& resposta);
// The memory answer lets the person teach and delete only when it says so
// with a plain true.
bool podeEditarMemoria(const nlohmann::json& resposta);

// The object entries of a list answer's "data", in order.
std::vector<nlohmann::json> objetosDoData(const nlohmann::json& resposta);

} // namespace zerezi
