#pragma once
// Watches the long missions and turns their changes into account push
// notices; and the wiring of push into the application state.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/desktop/push_zerezi.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class AppState;
class AparelhoDaConta;

class VigiaDeTarefasLongas {
public:
  using Emitir = std::function<void(EventoDeTarefaLonga)>;
  using Missoes = std::function<std::vector<MissaoLonga>()>;
  using TituloDaConversa = std::function<std::string(const std::string& conversaId)>;

  VigiaDeTarefasLongas(Emitir emitir, Missoes missoes, TituloDaConversa tituloDaConversa);

  // The first look only records the states; later ones emit the changes.
  void conferir();

private:
  Emitir emitir_;
  Missoes missoes_;
  TituloDaConversa tituloDaConversa_;
  std::map<std::string, EstadoMissaoLonga> vistos_;
  bool primeiraVista_ = false;
};

namespace push {

// The account's push request: refused ("sem conta confirmada") without a
// confirmed push session, during a sign-out or without an account.
base::Tarefa<nlohmann::json> requisitarPushDaConta(AppState& estado, std::string metodo, std::string caminho,
                                                    nlohmann::json corpo);

// Installs the push callbacks on the state and, once per process, the
// watcher of the long missions.
void ligarPushAoEstado(AppState& estado);
// Undoes the above when the state of `familia` is the one wired (it is going
// away); called from that family's destructor.
void desligarPushDoEstado(const AparelhoDaConta& familia);

} // namespace push

} // namespace zerezi
