#pragma once
// The one set of actions on a team room (details, people, rename, pin, mute,
// archive, archive a channel for the team, stop sharing, out of or into a
// team, leave, delete for oneself or for everyone): its context menu, the
// action runner and the small dialogs the team screens share. The question
// before a change is confirmarNaEquipe (pecas_da_equipe.hpp).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "ui/menus/menu_com_secoes.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct OpcoesDoMenuDaConversa {
  // Receives the value of a chosen extra entry, as the caller gave it.
  std::function<void(std::string)> aoExtra;
  // After a successful change of the room.
  std::function<void()> aoMudar;
  // When the person no longer sees the room (left, deleted, taken away).
  std::function<void()> aoSair;
  // The caller's own entries, in a section of their own at the end.
  std::vector<ItemDoMenu<std::string>> extras;
};

// The room's menu at `posicao` over `contexto`; performs the chosen action.
// Completes when done; nothing happens once the account changed while the
// menu was open or `contexto` went away.
base::Tarefa<void> mostrarMenuDaConversa(GtkWidget* contexto, largura::Ponto posicao, nlohmann::json sala,
                                         std::function<void()> abrirDados, OpcoesDoMenuDaConversa opcoes = {});

struct OpcoesDaAcao {
  std::function<void()> aoAbrirDados;
  std::function<void()> aoMudar;
  std::function<void()> aoSair;
};

// One action by its value ("dados", "pessoas", "renomear", "fixar",
// "silenciar", "arquivar", "arquivar-canal", "parar", "tirar", "levar",
// "sair", "limpar", "excluir"; anything else does nothing). Failures are
// shown as notices over `contexto`, never passed on.
base::Tarefa<void> executarAcaoDaConversa(GtkWidget* contexto, std::string acao, nlohmann::json sala,
                                          OpcoesDaAcao opcoes = {});

// Stops sharing a personal AI conversation after asking. True when the end
// settled at once; false when refused, failed, or left for the shared-chat
// service to retry. Calls neither aoMudar nor aoSair: the caller decides.
base::Tarefa<bool> pararCompartilhamento(GtkWidget* contexto, nlohmann::json sala);

// One text field with `rotulo`, filled with `inicial`; the text as typed
// (untrimmed), or none when cancelled. Texts already translated.
base::Tarefa<std::optional<std::string>> pedirTexto(GtkWidget* contexto, std::string inicial, std::string rotulo,
                                                    std::string titulo);

// 8, 168 or -1 (always) hours; none when dismissed.
base::Tarefa<std::optional<int>> escolherTempoDeSilencio(GtkWidget* contexto);

struct EscolhaDeEquipe {
  std::string equipeId;
  std::string equipeNome;
  std::vector<std::string> membros; // empty: the whole team
};

// A team (and optionally some of its members) to take a conversation into.
base::Tarefa<std::optional<EscolhaDeEquipe>> escolherEquipeEPessoas(GtkWidget* contexto);

} // namespace zerezi
