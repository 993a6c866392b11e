#pragma once
// The servers section over a scripted MCP registry: servers, states, errors
// and tool lists written straight into `Mcp`, and a store loader that
// answers what the test gives it.
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "core/mcp/mcp.hpp"
#include "core/mcp_loja/loja_mcp.hpp"
#include "tests/core/mcp_loja/apoio_da_loja.hpp"
#include "tests/ui/conta_extra/apoio.hpp"
#include "ui/mcp_servidores/meus_servidores_mcp.hpp"

namespace teste {

struct TelaDoMcp : TelaDaConta {
  void SetUp() override {
    TelaDaConta::SetUp();
    gtk_window_resize(GTK_WINDOW(janela), 1100, 800);
    esperarAte([&] {
      int l = 0, a = 0;
      gtk_window_get_size(GTK_WINDOW(janela), &l, &a);
      return l == 1100;
    });
    limparMcp();
  }
  void TearDown() override {
    for (GtkWidget* j : {janelaChamada("mcp-formulario"), janelaChamada("mcp-ficha-compacta")})
      if (j) gtk_widget_destroy(j);
    limparMcp();
    TelaDaConta::TearDown();
  }
  static void limparMcp() {
    auto& m = zerezi::Mcp::instance();
    m.servidores.clear();
    m.estados.clear();
    m.erros.clear();
    m.ferramentas.clear();
    m.canais.clear();
    m.lidasEm.clear();
  }

  static zerezi::ServidorMcp servidor(const std::string& nome, const std::string& slug) {
    zerezi::ServidorMcp s;
    s.nome = nome;
    s.slugFixo = slug;
    s.url = "https://" + slug + ".exemplo/mcp";
    return s;
  }
  static void ferramentas(const std::string& slug, std::vector<std::pair<std::string, std::string>> lista) {
    auto& v = zerezi::Mcp::instance().ferramentas[slug];
    v.clear();
    for (auto& [nome, descricao] : lista) v.push_back({.servidor = slug, .name = nome, .description = descricao});
  }
  static zerezi::ItemDaLoja item(const std::string& nome, const std::string& slug, const std::string& categoria) {
    zerezi::ItemDaLoja i;
    i.nome = nome;
    i.slug = slug;
    i.categoria = categoria;
    i.url = "https://" + slug + ".exemplo/mcp";
    i.visibilidade = "publica";
    i.revisor = "Equipe";
    return i;
  }
  // A local entry the store may run: reviewed, with a tool of known scope.
  static void revisada(zerezi::ItemDaLoja& i) {
    i.curadoria = zerezi::CuradoriaMcp::fromJson(zerezi::ValorJson(teste::curadoriaAprovadaDaLoja()));
    i.ferramentas.push_back({.nome = "ler", .acesso = "leitura", .evidencia = "lê arquivos"});
  }

  // The section inside the window; the store answers `loja` once per load.
  GtkWidget* abrirSecao(zerezi::OpcoesMeusServidoresMcp opcoes = {}) {
    if (!opcoes.carregarLoja)
      opcoes.carregarLoja = [this](std::string base) -> base::Tarefa<zerezi::ResultadoLojaMcp> {
        enderecos.push_back(base);
        co_return loja;
      };
    secao = mostrar(zerezi::MeusServidoresMcp(*estado, std::move(opcoes)));
    EXPECT_TRUE(esperarAte([&] { return !w("mcp-loja-carregando"); }));
    girar(std::chrono::milliseconds(20));
    return secao;
  }
  GtkWidget* linha(const std::string& slug) const { return w("mcp-servidor-slim-" + slug); }
  std::string subtitulo(const std::string& slug) const { return textoDe(achar(linha(slug), "mcp-servidor-situacao")); }
  std::vector<std::string> linhas() const {
    std::vector<std::string> r;
    for (GtkWidget* x : todos(janela, [](GtkWidget* x) { return GTK_IS_LIST_BOX_ROW(x); }))
      r.push_back(std::string(gtk_widget_get_name(x)).substr(std::string("mcp-servidor-slim-").size()));
    return r;
  }
  // Every servers' row drawn again after a change of the registry.
  void redesenhar() {
    zerezi::Mcp::instance().notifyListeners();
    girar(std::chrono::milliseconds(30));
  }

  zerezi::ResultadoLojaMcp loja;
  std::vector<std::string> enderecos;
  GtkWidget* secao = nullptr;
};

} // namespace teste
