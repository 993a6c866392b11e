#pragma once
// The entries of the rail's account and administration menus and of the
// drawer's account panel, as data: the screens draw them, tests read them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi {

struct ZuAccount;
struct ZuAtalho;

// The value the rail's account menu answers, in this order.
enum class AcaoDaConta { entrar, criarConta, perfil, uso, ajustes, ajuda, sair };
std::string_view valorDaAcao(AcaoDaConta acao);
std::optional<AcaoDaConta> acaoDoValor(std::string_view valor);

enum class TipoDaEntrada { cabecalho, divisor, secao, item };

struct EntradaDoMenuDaConta {
  TipoDaEntrada tipo = TipoDaEntrada::item;
  std::string valor;    // what choosing it answers; empty for headers and dividers
  std::string rotulo;   // translated
  std::string segunda;  // second line, translated or as the service sent it; may be empty
  std::string icone;    // icon name
  std::string atalho;   // shortcut text at the right end
  std::string endereco; // a web address the item opens, or empty
  std::string chave;    // widget name, or empty
  bool perigoso = false;
  bool habilitado = true;
  bool destaque = false; // drawn in the primary colour
  int altura = 44;
};

// What the rail's account menu is built from.
struct QuemEstaNaConta {
  std::optional<std::string> nome; // none: no account signed in
  std::string rotuloDoPapel;       // translated; empty for none
  bool convidado = false;
  bool temProvedorDaConta = false; // an account-service provider is configured
  std::string usoResumido;
  // Which of the rail's callbacks were given.
  bool temPerfil = false;
  bool temUso = false;
  bool temAjustes = false;
  bool temAjuda = false;
};

std::vector<EntradaDoMenuDaConta> itensDoMenuConta(const QuemEstaNaConta& quem);

// The events platform the fixed first tool of the administration menu opens.
inline constexpr std::string_view kEnderecoDoZeRav = "https://zerav.zerezi.ai";

// The icon of an account shortcut by its `icone` key.
std::string iconeDoAtalho(std::string_view icone);

// An administration page offered to administrators.
struct PaginaDeAdmin {
  std::string titulo; // untranslated; forms the screen id
  std::string icone;
};

// Item values: "url:<address>" for a tool, "admin:<title>" for a page.
std::vector<EntradaDoMenuDaConta> itensDoMenuAdmin(const std::vector<ZuAtalho>& atalhos,
                                            const std::vector<PaginaDeAdmin>& paginas);

// A count as a badge reads it: the number below 100, "99+" from 100 on.
std::string rotuloDaContagem(std::int64_t n);

// One row of the drawer's account panel while expanded.
struct LinhaDaConta {
  std::string chave;  // "perfil", "uso", ...; "atalho" for a shortcut
  std::string rotulo; // translated (shortcuts as the service sent them)
  std::string segunda;
  std::string icone;
  std::string direita; // text at the right end, may be empty
  std::string endereco;
  bool titulo = false; // the "FERRAMENTAS" heading
};

struct QuemEstaNoPainel {
  bool temProvedorDaConta = false;
  bool temProvedorDaCasa = false;
  bool admin = false;
  std::string usoResumido;
  std::int64_t naoLidas = 0;
  std::vector<ZuAtalho> atalhos;
};

// The rows of the expanded panel, in order.
std::vector<LinhaDaConta> linhasDoPainelDaConta(const QuemEstaNoPainel& quem);

} // namespace zerezi
