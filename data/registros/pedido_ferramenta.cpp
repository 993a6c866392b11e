#include "data/registros/pedido_ferramenta.hpp"

#include "textos/idioma.hpp"

namespace zerezi {

CheckpointRuntimeIncompleto::CheckpointRuntimeIncompleto(std::string causa)
    : std::runtime_error(std::string(kCodigo) + ": " +
                         t("A confirmação do checkpoint falhou. A execução não será repetida automaticamente.")),
      causa_(std::move(causa)) {}

} // namespace zerezi
