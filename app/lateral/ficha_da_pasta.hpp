#pragma once
// What a folder's card shows, worked out once when it opens: the kind and
// state of its project, and label/value rows. Labels and fixed texts are
// the untranslated sources; the card translates them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/projetos/projetos.hpp"
#include "data/registros/conversation.hpp"

namespace zerezi::lateral {

// "Pasta", "Projeto remoto (SSH)", "Projeto compartilhado por outro
// aparelho", "Projeto neste aparelho" or "Projeto de outro aparelho".
std::string tipoProjetoNaFicha(bool daquiMesmo, const std::optional<Projeto>& projeto);
// "dd/mm/aaaa · hh:mm" and "dd/mm/aaaa", in local time, from epoch ms.
std::string dataHoraCurta(std::int64_t ms);
std::string dataCurta(std::int64_t ms);
// Who hosts an SSH project: "Nuvem", its owner, or "Este aparelho".
std::string hostRotulo(const Projeto& p, const std::string& esteAparelho);

enum class CorDaFicha { verde, neutra, erro };
enum class AcentoDaFicha { primaria, secundaria, terciaria };

struct EntradaDaFicha {
  std::string nome;
  std::optional<Projeto> projeto;
  std::int64_t quantidade = 0;
  std::vector<Conversation> conversas; // the loaded page
  std::optional<Conversation> aberta;
  bool daqui = true; // the project belongs to this device (true without one)
  // For a cloud-hosted project: the state of its host's cloud session
  // ("ligada", "sem sessão", ...); none when it could not be asked.
  std::optional<std::string> estadoDaNuvem;
  bool temTerminal = false;
  bool terminalConectado = false;
  std::optional<std::int64_t> ultimaConexao;
  std::string esteAparelho;
  std::vector<std::string> conversasDasTarefas; // one entry per known task
};

struct ValoresDaFicha {
  std::string titulo;
  std::string tipo;
  std::string status;
  CorDaFicha corDoStatus = CorDaFicha::neutra;
  AcentoDaFicha acento = AcentoDaFicha::primaria;
  bool conectado = false;
  std::string referencia; // the reference conversation's id, empty for none
  std::vector<std::pair<std::string, std::string>> linhas;
};

ValoresDaFicha calcularFicha(const EntradaDaFicha& e);

} // namespace zerezi::lateral
