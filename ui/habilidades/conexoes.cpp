#include <nlohmann/json.hpp>

#include "ui/habilidades/estado_habilidades.hpp"

namespace zerezi {

const char* EstadoHabilidades::icone(const std::string&) { return "application-x-addon-symbolic"; }
void EstadoHabilidades::preencherAbaConexoes(GtkWidget*, const std::vector<ValorJson>&, bool) {}
GtkWidget* EstadoHabilidades::linhaDeConexao(const GrupoDeProvedor&) { return nullptr; }
base::Tarefa<void> EstadoHabilidades::fichaDoProvedor(GrupoDeProvedor) { co_return; }
void EstadoHabilidades::marcarConexao(const std::string&, const std::string&, bool, bool) {}
base::Tarefa<bool> EstadoHabilidades::acompanharConexao(InterpretarConexao, ConsultarConexao, std::string,
                                                        std::chrono::seconds) {
  co_return false;
}
base::Tarefa<void> EstadoHabilidades::conectarProvedor(std::string) { co_return; }
base::Tarefa<void> EstadoHabilidades::desconectarProvedor(std::string) { co_return; }

bool EstadoHabilidades::whatsappPodeMais() const { return false; }
bool EstadoHabilidades::metaPodeMais() const { return false; }
std::vector<ValorJson> EstadoHabilidades::numerosWhatsapp() const { return {}; }
std::vector<ValorJson> EstadoHabilidades::contasMeta() const { return {}; }

} // namespace zerezi
