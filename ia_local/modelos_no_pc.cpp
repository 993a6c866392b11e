#include "ia_local/modelos_no_pc.hpp"

namespace zerezi {

std::string ModeloNoPc::apelido() const { return "modelo-local"; }
PastasConhecidas PastasConhecidas::doProcesso() { return {}; }
std::vector<std::string> PastasConhecidas::lmStudio() const { return {}; }
std::vector<std::string> PastasConhecidas::ollama() const { return {}; }
std::string PastasConhecidas::pastaPadraoDeModelos() const { return home + "/ZereziIA/modelos"; }

base::Tarefa<std::vector<ModeloNoPc>> procurarModelosNoPc(std::string, PastasConhecidas) { co_return {}; }
std::vector<ModeloNoPc> procurarModelosNoPcAgora(const std::string&, const PastasConhecidas&) { return {}; }
bool ehGguf(const std::string&) { return false; }

} // namespace zerezi
