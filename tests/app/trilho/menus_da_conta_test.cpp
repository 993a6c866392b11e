#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/trilho/menus_da_conta.hpp"
#include "sync/zu_registros.hpp"

namespace {

using namespace zerezi;

// Each entry as one short line: values for items, markers for the rest.
std::vector<std::string> resumo(const std::vector<EntradaDoMenuDaConta>& itens) {
  std::vector<std::string> r;
  for (const auto& e : itens) {
    switch (e.tipo) {
    case TipoDaEntrada::cabecalho: r.push_back("[" + e.rotulo + "|" + e.segunda + "]"); break;
    case TipoDaEntrada::divisor: r.push_back("--"); break;
    case TipoDaEntrada::secao: r.push_back("#" + e.rotulo); break;
    case TipoDaEntrada::item: r.push_back(e.valor); break;
    }
  }
  return r;
}

QuemEstaNaConta todosOsRetornos(QuemEstaNaConta q) {
  q.temPerfil = q.temUso = q.temAjustes = q.temAjuda = true;
  return q;
}

TEST(MenuDaConta, EntriesFollowWhoIsSignedIn) {
  struct Caso {
    const char* nome;
    QuemEstaNaConta quem;
    std::vector<std::string> esperado;
  };
  QuemEstaNaConta convidado;
  convidado.convidado = true;
  QuemEstaNaConta local;
  QuemEstaNaConta gerente;
  gerente.nome = "Ana";
  gerente.rotuloDoPapel = "gerente";
  gerente.temProvedorDaConta = true;
  QuemEstaNaConta semNome;
  semNome.nome = "";
  semNome.temProvedorDaConta = true;
  const std::vector<Caso> casos = {
      {"guest",
       convidado,
       {"[Convidado|modo local]", "--", "entrar", "criarConta", "--", "perfil", "uso", "ajustes", "ajuda"}},
      {"local mode", local, {"[Conta|modo local]", "--", "perfil", "uso", "ajustes", "ajuda"}},
      {"manager", gerente, {"[Ana|gerente]", "--", "perfil", "uso", "ajustes", "ajuda", "--", "sair"}},
      // A signed-in account without a role has no second line.
      {"nameless account", semNome, {"[Conta|]", "--", "perfil", "uso", "ajustes", "ajuda", "--", "sair"}},
  };
  for (const auto& c : casos) EXPECT_EQ(resumo(itensDoMenuConta(todosOsRetornos(c.quem))), c.esperado) << c.nome;
}

TEST(MenuDaConta, ItemsTheirLooksAndWhenTheyAreEnabled) {
  QuemEstaNaConta q;
  q.convidado = true;
  q.temProvedorDaConta = true;
  q.temAjustes = true;
  q.usoResumido = "75% restante";
  const auto itens = itensDoMenuConta(q);
  auto achar = [&](std::string_view valor) {
    for (const auto& e : itens)
      if (e.valor == valor) return e;
    ADD_FAILURE() << "no " << valor;
    return EntradaDoMenuDaConta{};
  };
  EXPECT_EQ(itens.front().altura, 62);
  const auto entrar = achar("entrar");
  EXPECT_EQ(entrar.chave, "trilho-conta-entrar");
  EXPECT_EQ(entrar.altura, 55);
  EXPECT_TRUE(entrar.destaque);
  EXPECT_EQ(entrar.segunda, "Sincronize suas conversas e libere mais ferramentas.");
  // Without the rail's callback an entry stands but cannot be chosen.
  EXPECT_FALSE(achar("perfil").habilitado);
  EXPECT_FALSE(achar("ajuda").habilitado);
  EXPECT_TRUE(achar("ajustes").habilitado);
  EXPECT_EQ(achar("ajustes").atalho, "Ctrl+,");
  EXPECT_EQ(achar("uso").segunda, "75% restante");
  EXPECT_EQ(achar("uso").altura, 55);
  EXPECT_TRUE(achar("sair").perigoso);
  EXPECT_TRUE(achar("sair").habilitado);
  EXPECT_TRUE(achar("criarConta").habilitado);

  q.usoResumido.clear();
  for (const auto& e : itensDoMenuConta(q)) {
    if (e.valor == "uso") {
      EXPECT_EQ(e.altura, 44);
    }
  }
}

TEST(MenuDaConta, ValuesGoBothWays) {
  for (auto a : {AcaoDaConta::entrar, AcaoDaConta::criarConta, AcaoDaConta::perfil, AcaoDaConta::uso,
                 AcaoDaConta::ajustes, AcaoDaConta::ajuda, AcaoDaConta::sair})
    EXPECT_EQ(acaoDoValor(valorDaAcao(a)), a);
  EXPECT_EQ(acaoDoValor("Sair"), std::nullopt);
}

ZuAtalho atalho(std::string titulo, std::string url, std::string icone = "", std::string descricao = "") {
  ZuAtalho a;
  a.titulo = std::move(titulo);
  a.url = std::move(url);
  a.icone = std::move(icone);
  a.descricao = std::move(descricao);
  return a;
}

TEST(MenuDeAdmin, ToolsSkipTheEventsPlatformAndPanelsThenThePages) {
  const std::vector<ZuAtalho> atalhos = {
      atalho("Eventos", std::string(kEnderecoDoZeRav), "eventos"),
      atalho("Painel", "https://x.example/painel/1", "painel"),
      atalho("Agentes", "https://x.example/agentes", "agentes", "Seus agentes"),
  };
  const auto itens = itensDoMenuAdmin(atalhos, {{"Visão geral", "view-grid-symbolic"}, {"Relatos", "x"}});
  EXPECT_EQ(resumo(itens), (std::vector<std::string>{"#Atalhos", "url:" + std::string(kEnderecoDoZeRav),
                                                     "url:https://x.example/agentes", "--", "#Administração",
                                                     "admin:Visão geral", "admin:Relatos"}));
  EXPECT_EQ(itens[1].rotulo, "ZeRav");
  EXPECT_EQ(itens[1].altura, 55);
  EXPECT_EQ(itens[2].endereco, "https://x.example/agentes");
  EXPECT_EQ(itens[2].icone, iconeDoAtalho("agentes"));
  EXPECT_EQ(itens[3].altura, 16);
  EXPECT_TRUE(itens[5].endereco.empty());

  // With no administration page, no empty section.
  EXPECT_EQ(resumo(itensDoMenuAdmin({}, {})),
            (std::vector<std::string>{"#Atalhos", "url:" + std::string(kEnderecoDoZeRav)}));
}

TEST(MenuDeAdmin, ShortcutIconsByKey) {
  EXPECT_NE(iconeDoAtalho("eventos"), iconeDoAtalho("outro"));
  EXPECT_NE(iconeDoAtalho("painel"), iconeDoAtalho("cliente"));
  EXPECT_EQ(iconeDoAtalho(""), iconeDoAtalho("qualquer"));
}

TEST(Contagem, BadgeLabels) {
  const std::vector<std::pair<std::int64_t, std::string>> casos = {{1, "1"}, {99, "99"}, {100, "99+"}, {5000, "99+"}};
  for (const auto& [n, texto] : casos) EXPECT_EQ(rotuloDaContagem(n), texto) << n;
}

TEST(PainelDaConta, RowsFollowProvidersNoticesAndShortcuts) {
  auto chaves = [](const std::vector<LinhaDaConta>& linhas) {
    std::vector<std::string> r;
    for (const auto& l : linhas) r.push_back(l.chave);
    return r;
  };
  QuemEstaNoPainel q;
  EXPECT_EQ(chaves(linhasDoPainelDaConta(q)),
            (std::vector<std::string>{"perfil", "biblioteca", "habilidades", "avisos", "automacoes", "ajustes"}));

  q.temProvedorDaCasa = true;
  q.usoResumido = "sem limite";
  q.naoLidas = 3;
  q.atalhos = {atalho("Clientes", "https://x.example/c", "cliente", "Pedidos")};
  const auto linhas = linhasDoPainelDaConta(q);
  EXPECT_EQ(chaves(linhas), (std::vector<std::string>{"perfil", "uso", "biblioteca", "habilidades", "avisos",
                                                      "automacoes", "ajustes", "titulo", "atalho"}));
  EXPECT_EQ(linhas[1].direita, "sem limite");
  EXPECT_EQ(linhas[4].direita, "3");
  EXPECT_EQ(linhas[6].direita, "Ctrl+,");
  EXPECT_EQ(linhas[8].rotulo, "Clientes");
  EXPECT_EQ(linhas[8].segunda, "Pedidos");
  EXPECT_EQ(linhas[8].endereco, "https://x.example/c");

  // The bell rings only with unread notices.
  QuemEstaNoPainel lido = q;
  lido.naoLidas = 0;
  EXPECT_NE(linhasDoPainelDaConta(lido)[4].icone, linhas[4].icone);
  EXPECT_EQ(linhasDoPainelDaConta(lido)[4].direita, "");

  // Administrators find the shortcuts in the rail's menu instead.
  q.admin = true;
  EXPECT_EQ(chaves(linhasDoPainelDaConta(q)).size(), 7u);
}

} // namespace
