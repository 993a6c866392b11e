#pragma once
// What the panel's files share: its state and the dialogs it awaits.
#include <gtk/gtk.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/tarefa.hpp"
#include "mensagens/telas/atendimento_da_conversa.hpp"

namespace zerezi::atendimento_da_conversa {

// A pending send of a saved reply or a macro: retried, it carries the same key.
struct Tentativa {
  GtkWidget* composer = nullptr;
  std::string chave;
  std::string texto;
};

struct Estado {
  EntradasAtendimentoDaConversa entradas;
  PortaAtendimentoConversa* cliente = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  bool montado = true;
  bool ocupado = false;
  std::map<std::string, Tentativa> tentativas; // "resposta:<id>" or "macro:<id>"
  std::vector<PessoaAtendimentoConversa> pessoasCarregadas;
  guint temporizador = 0;
  GtkTextBuffer* buffer = nullptr; // the composer's
  gulong aoMudarTexto = 0;
  std::string desenhado; // what the widgets were last built from
  // The port's narrowed snapshot and its part of `desenhado`, read again only
  // after the port told of a change: typing in the composer costs no copy.
  std::optional<RetratoAtendimento> retrato;
  std::string parteDoRetrato;
  bool retratoSujo = true;

  GtkWidget* raiz = nullptr;
  GtkWidget* conteudo = nullptr;
};

using P = std::shared_ptr<Estado>;

// The panel is shown, still on `porta`, and that port is current.
bool valido(const Estado& e, const PortaAtendimentoConversa* porta);
void refazer(const P& e);

// The dialogs (atendimento_da_conversa_dialogos.cpp). Each completes with
// none when it is left without a choice.
base::Tarefa<bool> confirmarRecurso(PortaAtendimentoConversa& porta, ValorJson recurso, bool macro,
                                    std::vector<PessoaAtendimentoConversa> pessoas);
base::Tarefa<std::optional<std::array<int, 3>>> escolherData(); // year, month (1–12), day
base::Tarefa<std::optional<std::pair<int, int>>> escolherHora(); // hour, minute

} // namespace zerezi::atendimento_da_conversa
