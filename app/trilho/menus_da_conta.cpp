#include "app/trilho/menus_da_conta.hpp"

#include <array>
#include <utility>

#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

constexpr std::array<std::pair<AcaoDaConta, std::string_view>, 7> kValores{{
    {AcaoDaConta::entrar, "entrar"},
    {AcaoDaConta::criarConta, "criarConta"},
    {AcaoDaConta::perfil, "perfil"},
    {AcaoDaConta::uso, "uso"},
    {AcaoDaConta::ajustes, "ajustes"},
    {AcaoDaConta::ajuda, "ajuda"},
    {AcaoDaConta::sair, "sair"},
}};

EntradaDoMenuDaConta divisor(int altura = 1) {
  EntradaDoMenuDaConta e;
  e.tipo = TipoDaEntrada::divisor;
  e.habilitado = false;
  e.altura = altura;
  return e;
}

EntradaDoMenuDaConta secao(const char* titulo) {
  EntradaDoMenuDaConta e;
  e.tipo = TipoDaEntrada::secao;
  e.rotulo = t(titulo);
  e.habilitado = false;
  e.altura = 34;
  return e;
}

EntradaDoMenuDaConta item(AcaoDaConta acao, const char* rotulo, const char* icone, bool habilitado,
                   std::string segunda = {}) {
  EntradaDoMenuDaConta e;
  e.valor = std::string(valorDaAcao(acao));
  e.rotulo = t(rotulo);
  e.icone = icone;
  e.habilitado = habilitado;
  e.segunda = std::move(segunda);
  e.altura = e.segunda.empty() ? 44 : 55;
  return e;
}

} // namespace

std::string_view valorDaAcao(AcaoDaConta acao) {
  for (const auto& [a, v] : kValores)
    if (a == acao) return v;
  return {};
}

std::optional<AcaoDaConta> acaoDoValor(std::string_view valor) {
  for (const auto& [a, v] : kValores)
    if (v == valor) return a;
  return std::nullopt;
}

std::vector<EntradaDoMenuDaConta> itensDoMenuConta(const QuemEstaNaConta& quem) {
  std::vector<EntradaDoMenuDaConta> itens;
  EntradaDoMenuDaConta cabecalho;
  cabecalho.tipo = TipoDaEntrada::cabecalho;
  cabecalho.habilitado = false;
  cabecalho.altura = 62;
  if (quem.nome && !quem.nome->empty())
    cabecalho.rotulo = *quem.nome;
  else
    cabecalho.rotulo = t(quem.convidado ? "Convidado" : "Conta");
  if (!quem.nome)
    cabecalho.segunda = t("modo local");
  else
    cabecalho.segunda = quem.rotuloDoPapel;
  itens.push_back(std::move(cabecalho));
  itens.push_back(divisor());

  if (quem.convidado) {
    EntradaDoMenuDaConta entrar =
        item(AcaoDaConta::entrar, "Entrar", "system-users-symbolic", true,
             t("Sincronize suas conversas e libere mais ferramentas."));
    entrar.destaque = true;
    entrar.chave = "trilho-conta-entrar";
    itens.push_back(std::move(entrar));
    itens.push_back(item(AcaoDaConta::criarConta, "Criar conta", "contact-new-symbolic", true));
    itens.push_back(divisor());
  }
  itens.push_back(item(AcaoDaConta::perfil, "Meu perfil", "avatar-default-symbolic", quem.temPerfil));
  itens.push_back(item(AcaoDaConta::uso, "Uso", "power-profile-performance-symbolic", quem.temUso, quem.usoResumido));
  EntradaDoMenuDaConta ajustes = item(AcaoDaConta::ajustes, "Configurações", "emblem-system-symbolic", quem.temAjustes);
  ajustes.atalho = "Ctrl+,";
  itens.push_back(std::move(ajustes));
  itens.push_back(item(AcaoDaConta::ajuda, "Ajuda", "help-browser-symbolic", quem.temAjuda));
  if (quem.temProvedorDaConta) {
    itens.push_back(divisor());
    EntradaDoMenuDaConta sair = item(AcaoDaConta::sair, "Sair", "system-log-out-symbolic", true);
    sair.perigoso = true;
    itens.push_back(std::move(sair));
  }
  return itens;
}

std::string iconeDoAtalho(std::string_view icone) {
  if (icone == "eventos") return "emblem-documents-symbolic";
  if (icone == "painel") return "view-grid-symbolic";
  if (icone == "agentes") return "applications-science-symbolic";
  if (icone == "cliente") return "x-office-document-symbolic";
  return "send-to-symbolic";
}

std::vector<EntradaDoMenuDaConta> itensDoMenuAdmin(const std::vector<ZuAtalho>& atalhos,
                                            const std::vector<PaginaDeAdmin>& paginas) {
  std::vector<EntradaDoMenuDaConta> itens;
  itens.push_back(secao("Atalhos"));
  auto ferramenta = [&](std::string titulo, std::string descricao, std::string icone, std::string url) {
    EntradaDoMenuDaConta e;
    e.rotulo = t(titulo);
    e.segunda = descricao.empty() ? std::string() : t(descricao);
    e.icone = std::move(icone);
    e.valor = "url:" + url;
    e.endereco = std::move(url);
    e.altura = e.segunda.empty() ? 44 : 55;
    itens.push_back(std::move(e));
  };
  ferramenta("ZeRav", "Pralico, produtores e financeiro", "emblem-favorite-symbolic", std::string(kEnderecoDoZeRav));
  for (const ZuAtalho& a : atalhos) {
    if (a.url == kEnderecoDoZeRav || a.url.find("/painel/") != std::string::npos) continue;
    ferramenta(a.titulo, a.descricao, iconeDoAtalho(a.icone), a.url);
  }
  // The administration pages section stands only when some page exists.
  if (!paginas.empty()) {
    itens.push_back(divisor(16));
    itens.push_back(secao("Administração"));
    for (const PaginaDeAdmin& p : paginas) {
      EntradaDoMenuDaConta e;
      e.rotulo = t(p.titulo);
      e.icone = p.icone;
      e.valor = "admin:" + p.titulo;
      itens.push_back(std::move(e));
    }
  }
  return itens;
}

std::string rotuloDaContagem(std::int64_t n) { return n >= 100 ? std::string("99+") : std::to_string(n); }

std::vector<LinhaDaConta> linhasDoPainelDaConta(const QuemEstaNoPainel& quem) {
  std::vector<LinhaDaConta> linhas;
  auto linha = [&](const char* chave, const char* rotulo, const char* icone, std::string direita = {}) {
    linhas.push_back({.chave = chave, .rotulo = t(rotulo), .icone = icone, .direita = std::move(direita)});
  };
  linha("perfil", "Meu perfil", "avatar-default-symbolic");
  if (quem.temProvedorDaConta || quem.temProvedorDaCasa)
    linha("uso", "Uso", "power-profile-performance-symbolic", quem.usoResumido);
  linha("biblioteca", "Biblioteca", "folder-pictures-symbolic");
  linha("habilidades", "Habilidades", "application-x-addon-symbolic");
  linha("avisos", "Meus avisos",
        quem.naoLidas > 0 ? "preferences-system-notifications-symbolic" : "alarm-symbolic",
        quem.naoLidas > 0 ? std::to_string(quem.naoLidas) : std::string());
  linha("automacoes", "Automações", "document-open-recent-symbolic");
  linha("ajustes", "Configurações", "emblem-system-symbolic", "Ctrl+,");
  if (!quem.atalhos.empty() && !quem.admin) {
    linhas.push_back({.chave = "titulo", .rotulo = t("FERRAMENTAS"), .titulo = true});
    for (const ZuAtalho& a : quem.atalhos)
      linhas.push_back({.chave = "atalho",
                        .rotulo = a.titulo,
                        .segunda = a.descricao,
                        .icone = iconeDoAtalho(a.icone),
                        .endereco = a.url});
  }
  return linhas;
}

} // namespace zerezi
