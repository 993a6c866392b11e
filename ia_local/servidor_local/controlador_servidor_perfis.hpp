#pragma once
// How the local API's profiles and memory budget come out of the models on
// this computer and its profile: pure arithmetic, kept apart for its tests.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ia_local/modelos_no_pc.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "ia_local/servidor_local/modelos_api.hpp"
#include "ia_local/veredito.hpp"

namespace zerezi {

struct OrcamentoApi {
  std::int64_t ram = 0;
  std::int64_t vram = 0;
};

// Main memory less the system's share and 512 MiB of slack; video memory of
// the best card less 200 MiB, none when its free memory is unknown.
OrcamentoApi orcamentoDaApi(const PerfilDoComputador& perfil);

// The profile with only the cards that report their free memory.
PerfilDoComputador perfilSeguroDaApi(const PerfilDoComputador& perfil);

struct EntradaDoPlano {
  ModeloNoPc modelo;
  EspecificacaoDoModelo especificacao;
};

struct PlanoDaApi {
  OrcamentoApi orcamento;
  std::vector<ModeloApiLocal> perfis;
  std::map<std::string, ModeloNoPc> modelosPorNome;
  std::map<std::string, PedidoDoMotor> pedidos;
  // The main engine's request, for the profile that borrows it.
  std::map<std::string, std::shared_ptr<const PedidoDoMotor>> partilhados;
};

// A generation and an embeddings profile per model that fits `seguro`; the
// model the main engine runs (`pedidoDoMotorLigado`) is lent as it is.
PlanoDaApi planejarPerfisDaApi(const std::vector<EntradaDoPlano>& modelos, const PerfilDoComputador& seguro,
                               const std::optional<PerfilDoComputador>& paraPlanejar, std::int64_t contextoConfigurado,
                               const std::shared_ptr<const PedidoDoMotor>& pedidoDoMotorLigado);

} // namespace zerezi
