#pragma once
// One row of the Messages list (a channel or a team conversation), its
// green unread counter and the list's time label.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mensagens/estado/registros_mensagens.hpp"
#include "ui/menus/posicao_do_menu.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class ContaMensageiro;

inline constexpr std::uint32_t kVerdeDasNaoLidas = 0x25D366;
inline constexpr std::uint32_t kAmbarPrecisaDePessoa = 0xE8A317;

// In local time: "" below 1, "HH:MM" today, "Ontem", "DD/MM" this year,
// else "DD/MM/YY".
std::string horaDaLista(std::int64_t segundos, std::int64_t agora);
std::string horaDaLista(std::int64_t segundos);

// A pill in green with the count in white ("99+" from 100 on), named `nome`.
GtkWidget* ContadorDeNaoLidas(std::int64_t quantidade, bool compacto, const std::string& nome);

// Plain text of a Markdown preview: links become their text, emphasis and
// heading marks go, blanks collapse.
std::string textoSemMarcacao(const std::string& texto);
// The labels chip's text: the first label, and " +N" for the others.
std::string textoDoChipDeEtiquetas(const std::vector<std::string>& etiquetas);

// What the preview line says of a channel conversation, by precedence: the
// search hit's message, who else is answering, the draft, the last message.
std::string previaDoCanal(const ConversaMsg& conversa, const std::optional<std::string>& previaDaBusca,
                          const std::optional<std::string>& quemResponde, const std::string& euId);
std::string previaDaEquipe(const ConversaDaCaixa& conversa);

struct CamposDaLinha {
  std::string nome;            // the row's control key
  std::string chaveDoContador; // the counter's
  GtkWidget* avatar = nullptr;
  std::string titulo;
  GtkWidget* linhaDaOrigem = nullptr;
  GtkWidget* linhaDoEstado = nullptr;
  std::int64_t quando = 0;
  std::int64_t naoLidas = 0;
  bool selecionada = false;
  bool compacta = false;
  std::function<void()> aoTocar;
  std::function<void(largura::Ponto)> aoMenu; // in the toplevel's coordinates
};
// A GtkListBoxRow: activating it (click, Enter) calls `aoTocar` through
// `ativarLinhaDaCaixa`; a right click, long press or the Menu key `aoMenu`.
GtkWidget* LinhaDaCaixa(CamposDaLinha campos);
// What a list's "row-activated" calls.
void ativarLinhaDaCaixa(GtkWidget* linha);

// How the page composes the row of one list entry.
struct ContextoDaLinha {
  bool compacta = false;
  bool selecionada = false;
  std::string euId;
  const ContaMensageiro* conta = nullptr; // the channel conversation's account, when connected
  std::optional<std::string> previaDaBusca;
  std::optional<std::string> quemResponde; // the other user's name
  bool precisaDePessoa = false;
  bool iaAutomatica = false;
  std::function<void()> aoTocar;
  std::function<void(largura::Ponto)> aoMenu;
};
// Rows "mensagens-conversa-<account id>-<conversation id>" or
// "mensagens-equipe-<room id>".
GtkWidget* LinhaDaEntrada(const ConversaUnificada& entrada, const ContextoDaLinha& contexto);

} // namespace zerezi
