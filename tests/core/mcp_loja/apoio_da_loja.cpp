#include "tests/core/mcp_loja/apoio_da_loja.hpp"

#include <string>

namespace teste {

nlohmann::ordered_json curadoriaAprovadaDaLoja() {
  return {{"formato", 1},
          {"estado_auditoria", "homologado"},
          {"licenca_codigo", "MIT"},
          {"licenca_documentacao", "CC-BY-4.0"},
          {"evidencia_licenca", "LICENSE no repositório"},
          {"commit", std::string(40, 'a')},
          {"artefato", "pacote npm"},
          {"integridade", "sha256:" + std::string(64, '0')},
          {"destino", "local_e_remoto"},
          {"credencial", "nenhuma"},
          {"risco", "baixo"},
          {"revisor", "Equipe"},
          {"revisado_em", "2026-05-10"},
          {"escopo_completo", true},
          {"fonte_escopo", "código-fonte"},
          {"ensaio_runtime", "aprovado"},
          {"evidencia_ensaio", "ensaio 12"}};
}

} // namespace teste
