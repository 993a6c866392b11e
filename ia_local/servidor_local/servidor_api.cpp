#include "ia_local/servidor_local/servidor_api.hpp"

#include <stdexcept>

#include "ia_local/servidor_local/modelos_api.hpp"

namespace zerezi {

ConfigServidorApi::ConfigServidorApi(const std::vector<std::string>&, int porta, bool exporNaRede)
    : porta_(porta), exporNaRede_(exporNaRede) {}

struct ServidorApiLocal::Interno {
  base::Ouvivel mudancas;
  std::string chave;
};

ServidorApiLocal::ServidorApiLocal(std::function<base::Tarefa<void>()>, std::shared_ptr<ModelosApiLocal> modelos)
    : modelos_(std::move(modelos)), d_(std::make_shared<Interno>()) {}
ServidorApiLocal::~ServidorApiLocal() = default;
base::Tarefa<void> ServidorApiLocal::ligar(ConfigServidorApi) { throw std::logic_error("Server already used"); }
base::Tarefa<void> ServidorApiLocal::desligar() { co_return; }
std::string ServidorApiLocal::gerarChave() { return {}; }
bool ServidorApiLocal::escutando() const { return false; }
int ServidorApiLocal::porta() const { return 0; }
std::string ServidorApiLocal::baseUrl() const { return "http://127.0.0.1:0/v1"; }
std::vector<RegistroApiLocal> ServidorApiLocal::registros() const { return {}; }
base::Ouvivel& ServidorApiLocal::mudancas() { return d_->mudancas; }
const std::string& ServidorApiLocal::chave() const { return d_->chave; }
const ConfigServidorApi* ServidorApiLocal::config() const { return nullptr; }
bool ServidorApiLocal::ipPrivado(std::string_view) { return false; }
std::string ServidorApiLocal::normalizarIp(std::string_view e) { return std::string(e); }

} // namespace zerezi
