#include "ui/mcp_servidores/meus_servidores_mcp.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/dados_da_conta.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/pastas/opcoes_do_menu.hpp"
#include "app/presets/presets.hpp"
#include "base/tarefa.hpp"
#include "core/mcp/mcp.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/dialogos_das_acoes.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/mcp_servidores/servidores_privado.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

using namespace mcp_servidores;

struct SecaoMcpSrv {
  AppState& estado;
  OpcoesMeusServidoresMcp opcoes;
  GtkWidget* raiz = nullptr;
  bool mostrada = true;
  std::vector<ItemDaLoja> itens;
  bool carregando = true;
  std::optional<std::string> erroDaLoja;
  guint agendado = 0;
  std::vector<std::pair<base::Ouvivel*, base::Ouvivel::Id>> ouvintes;
};
using SecaoPtr = std::shared_ptr<SecaoMcpSrv>;

void desenharSecaoMcpSrv(const SecaoPtr& s);

// Rebuilding inside a switch's or a button's own signal would destroy it
// under GTK's feet: redraws wait for the loop.
void agendarSecaoMcpSrv(const SecaoPtr& s) {
  if (!s->mostrada || s->agendado) return;
  s->agendado = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer d) -> gboolean {
        auto& s = *static_cast<SecaoPtr*>(d);
        s->agendado = 0;
        if (s->mostrada) desenharSecaoMcpSrv(s);
        return G_SOURCE_REMOVE;
      },
      new SecaoPtr(s), [](gpointer d) { delete static_cast<SecaoPtr*>(d); });
}

std::string enderecoDaLojaMcpSrv(AppState& estado) {
  if (const ProviderProfile* p = sincronizacaoDaConta(estado).syncProvider()) return p->baseUrl;
  if (const ProviderProfile* p = provedoresEMotores(estado).activeProvider()) return p->baseUrl;
  const Preset* casa = presets::presetById("zerezi");
  return casa ? std::string(casa->baseUrl) : std::string();
}

base::Tarefa<void> carregarLojaMcpSrv(SecaoPtr s) {
  if (!s->mostrada) co_return;
  s->carregando = true;
  s->erroDaLoja.reset();
  agendarSecaoMcpSrv(s);
  const std::string base = enderecoDaLojaMcpSrv(s->estado);
  ResultadoLojaMcp r;
  if (s->opcoes.carregarLoja) {
    auto pedido = s->opcoes.carregarLoja(base);
    r = co_await std::move(pedido);
  } else {
    auto pedido = buscarLojaMcpDetalhado(base);
    r = co_await std::move(pedido);
  }
  if (!s->mostrada) co_return;
  s->itens = std::move(r.itens);
  s->erroDaLoja = std::move(r.erro);
  s->carregando = false;
  agendarSecaoMcpSrv(s);
}

GtkWidget* cabecalhoMcpSrv(const SecaoPtr& s, std::size_t quantos) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, "mcp-servidores-cabecalho");
  GtkWidget* titulo = rotuloEstilizado(t("Meus servidores"), "font-weight: bold; font-size: 15px;");
  gtk_widget_set_name(titulo, "mcp-servidores-titulo");
  gtk_box_pack_start(GTK_BOX(linha), titulo, FALSE, FALSE, 0);
  GtkWidget* conta = gtk_label_new(std::to_string(quantos).c_str());
  gtk_widget_set_name(conta, "mcp-servidores-contagem");
  gtk_style_context_add_class(gtk_widget_get_style_context(conta), "dim-label");
  gtk_box_pack_start(GTK_BOX(linha), conta, FALSE, FALSE, 0);

  const auto& dados = dadosDaConta(s->estado);
  const bool comConta = sincronizacaoDaConta(s->estado).syncProvider() != nullptr;
  std::string icone, dica, cor;
  if (!comConta) {
    icone = "network-offline-symbolic";
    dica = t("Entre na conta para sincronizar MCPs remotos.");
  } else if (!dados.erroDeMcp.empty()) {
    icone = "network-offline-symbolic";
    dica = std::string(t("Não foi possível sincronizar agora")) + ": " + dados.erroDeMcp;
    cor = kCorDeErro;
  } else if (dados.sincronizandoMcps) {
    icone = "emblem-synchronizing-symbolic";
    dica = t("Sincronizando MCPs da conta…");
  } else {
    icone = "emblem-ok-symbolic";
    dica = t("MCPs remotos sincronizados com a sua conta.");
  }
  GtkWidget* nuvem = cor.empty() ? gtk_image_new_from_icon_name(icone.c_str(), GTK_ICON_SIZE_MENU)
                                 : iconeColorido(icone, 16, cor);
  gtk_widget_set_name(nuvem, "mcp-sincronia");
  gtk_widget_set_tooltip_text(nuvem, dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(nuvem), dica.c_str());
  GtkWidget* adicionar = gtk::botaoDeIcone("list-add-symbolic", "mcp-adicionar", t("Adicionar servidor MCP"));
  gtk::aoClicar(adicionar, [s] { abrirFormularioMcp(s->estado, s->raiz, std::nullopt, std::nullopt); });
  gtk_box_pack_end(GTK_BOX(linha), adicionar, FALSE, FALSE, 0);
  if (comConta && !dados.sincronizandoMcps) {
    GtkWidget* sincronizar =
        gtk::botaoDeIcone("view-refresh-symbolic", "mcp-sincronizar", t("Sincronizar agora"));
    gtk::aoClicar(sincronizar, [s] { base::disparar(dadosDaConta(s->estado).sincronizarMcps(), "sincronizar MCPs"); });
    gtk_box_pack_end(GTK_BOX(linha), sincronizar, FALSE, FALSE, 0);
  }
  gtk_box_pack_end(GTK_BOX(linha), nuvem, FALSE, FALSE, 4);
  return linha;
}

GtkWidget* marcaDaLinhaMcpSrv(const ServidorMcp& servidor, const std::string& cor, bool atualizacao) {
  GtkWidget* sobre = gtk_overlay_new();
  const bool ativo = servidor.ligado && !servidor.referenciaLocal;
  GtkWidget* icone =
      gtk_image_new_from_icon_name(processoLocal(servidor) ? "utilities-terminal-symbolic" : "network-wired-symbolic",
                                   GTK_ICON_SIZE_LARGE_TOOLBAR);
  if (!ativo) gtk_widget_set_opacity(icone, 0.45);
  gtk_widget_set_margin_end(icone, 4);
  gtk_widget_set_margin_bottom(icone, 4);
  gtk_container_add(GTK_CONTAINER(sobre), icone);
  GtkWidget* ponto = rotuloEstilizado("●", "font-size: 9px; " + cssDaCor(atualizacao ? kCorDeErro : cor), false);
  gtk_widget_set_name(ponto, "mcp-servidor-ponto");
  gtk_widget_set_halign(ponto, GTK_ALIGN_END);
  gtk_widget_set_valign(ponto, GTK_ALIGN_END);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), ponto);
  if (atualizacao) {
    GtkWidget* alerta = rotuloEstilizado("!", "font-weight: bold; font-size: 10px; " + cssDaCor(kCorDeErro), false);
    gtk_widget_set_name(alerta, "mcp-servidor-alerta");
    gtk_widget_set_halign(alerta, GTK_ALIGN_START);
    gtk_widget_set_valign(alerta, GTK_ALIGN_START);
    gtk_overlay_add_overlay(GTK_OVERLAY(sobre), alerta);
  }
  return sobre;
}

base::Tarefa<void> menuDaLinhaMcpSrv(SecaoPtr s, GtkWidget* botao, ServidorMcp servidor, std::optional<ItemDaLoja> item) {
  std::vector<pastas::OpcaoDoMenu> opcoes = {
      {.valor = "ver", .rotulo = t("Detalhes e recursos"), .icone = "dialog-information-symbolic"},
      {.valor = "renomear", .rotulo = t("Renomear"), .icone = "document-edit-symbolic"},
  };
  if (Mcp::instance().estadoDe(servidor) == EstadoMcp::erro && !servidor.referenciaLocal)
    opcoes.push_back({.valor = "reconectar", .rotulo = t("Reconectar"), .icone = "view-refresh-symbolic"});
  if (temAtualizacao(servidor, item ? &*item : nullptr))
    opcoes.push_back({.valor = "atualizar", .rotulo = t("Atualizar"), .icone = "software-update-available-symbolic"});
  opcoes.push_back({.valor = "remover", .rotulo = t("Remover"), .icone = "user-trash-symbolic", .perigo = true});
  auto menu = acoes::escolherNoMenu(botao, std::move(opcoes), {}, "mcp-menu-");
  const std::optional<std::string> escolha = co_await std::move(menu);
  if (!escolha || !s->mostrada) co_return;
  if (*escolha == "ver") {
    abrirFicha(s->estado, s->raiz, servidor, {recursosDe(s->opcoes.habilidades, servidor), s->opcoes.abrirHabilidade});
  } else if (*escolha == "renomear") {
    auto renomeio = renomearServidor(s->raiz, servidor);
    co_await std::move(renomeio);
  } else if (*escolha == "reconectar") {
    auto conexao = Mcp::instance().conectar(servidor);
    co_await std::move(conexao);
  } else if (*escolha == "atualizar" && item) {
    auto instalacao = instalarDaLoja(s->estado, *item, [s] { return s->mostrada; });
    co_await std::move(instalacao);
  } else if (*escolha == "remover") {
    auto remocao = removerServidor(s->raiz, servidor);
    co_await std::move(remocao);
  }
}

GtkWidget* linhaMcpSrv(const SecaoPtr& s, const ServidorMcp& servidor) {
  const Mcp& mcp = Mcp::instance();
  const ItemDaLoja* item = itemDoServidor(s->itens, servidor);
  const bool atualizacao = temAtualizacao(servidor, item);
  const Situacao situacao = situacaoDe(mcp, servidor);
  const std::size_t recursos = recursosDe(s->opcoes.habilidades, servidor).size();
  const std::string subtitulo = subtituloDe(mcp, servidor, item, recursos);
  std::optional<ItemDaLoja> copiaDoItem = item ? std::optional<ItemDaLoja>(*item) : std::nullopt;

  GtkWidget* row = gtk_list_box_row_new();
  gtk_widget_set_name(row, ("mcp-servidor-slim-" + servidor.slug()).c_str());
  atk_object_set_name(gtk_widget_get_accessible(row), (servidor.nome + ". " + subtitulo).c_str());
  g_object_set_data_full(G_OBJECT(row), "zerezi-servidor-mcp", new ServidorMcp(servidor),
                         [](gpointer d) { delete static_cast<ServidorMcp*>(d); });
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_container_set_border_width(GTK_CONTAINER(linha), 6);
  gtk_container_add(GTK_CONTAINER(row), linha);
  gtk_box_pack_start(GTK_BOX(linha), marcaDaLinhaMcpSrv(servidor, situacao.cor, atualizacao), FALSE, FALSE, 0);

  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  GtkWidget* nome = rotuloEstilizado(servidor.nome, "font-weight: 600;");
  gtk_widget_set_name(nome, "mcp-servidor-nome");
  gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
  GtkWidget* sub = rotuloEstilizado(subtitulo, "font-size: 12px; " + cssDaCor(atualizacao ? kCorDeErro : situacao.cor));
  gtk_widget_set_name(sub, "mcp-servidor-situacao");
  // The row keeps one line; the whole failure, the server's last words on
  // stderr included, is in its tooltip.
  if (mcp.estadoDe(servidor) == EstadoMcp::erro) gtk::dicaQueQuebra(sub, situacao.texto);
  if (!atualizacao && situacao.cor.empty()) gtk_style_context_add_class(gtk_widget_get_style_context(sub), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

  if (atualizacao && item) {
    GtkWidget* atualizar = gtk::botaoDeIcone("software-update-available-symbolic", "mcp-servidor-atualizar", t("Atualizar"));
    estilizar(atualizar, "button { " + cssDaCor(kCorDeErro) + " }");
    gtk::aoClicar(atualizar, [s, i = *item] {
      base::disparar(instalarDaLoja(s->estado, i, [s] { return s->mostrada; }), "atualizar o MCP");
    });
    gtk_box_pack_start(GTK_BOX(linha), atualizar, FALSE, FALSE, 0);
  }
  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, "mcp-servidor-ligado");
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  gtk_switch_set_active(GTK_SWITCH(chave), servidor.ligado);
  gtk_widget_set_sensitive(chave, !servidor.referenciaLocal);
  atk_object_set_name(gtk_widget_get_accessible(chave), servidor.nome.c_str());
  g_signal_connect_data(chave, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer) {
                          auto* srv = static_cast<ServidorMcp*>(
                              g_object_get_data(G_OBJECT(gtk_widget_get_ancestor(GTK_WIDGET(o), GTK_TYPE_LIST_BOX_ROW)),
                                                "zerezi-servidor-mcp"));
                          if (!srv) return;
                          const bool ligar = gtk_switch_get_active(GTK_SWITCH(o)) != FALSE;
                          base::disparar(Mcp::instance().alternar(*srv, ligar), "alternar o MCP");
                        }),
                        nullptr, nullptr, GConnectFlags{});
  gtk_box_pack_start(GTK_BOX(linha), chave, FALSE, FALSE, 0);
  GtkWidget* mais = gtk::botaoDeIcone("view-more-symbolic", "mcp-servidor-menu", t("Mais opções"));
  gtk_widget_set_valign(mais, GTK_ALIGN_CENTER);
  gtk::aoClicar(mais, [s, mais, servidor, copiaDoItem] {
    base::disparar(menuDaLinhaMcpSrv(s, mais, servidor, copiaDoItem), "menu do MCP");
  });
  gtk_box_pack_start(GTK_BOX(linha), mais, FALSE, FALSE, 0);
  return row;
}

GtkWidget* listaMcpSrv(const SecaoPtr& s, const std::vector<ServidorMcp>& servidores) {
  if (servidores.empty()) {
    GtkWidget* vazio = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(vazio, "mcp-servidores-vazio");
    gtk_box_pack_start(GTK_BOX(vazio), gtk_image_new_from_icon_name("network-wired-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    GtkWidget* texto = gtk_label_new(t("Nada por aqui ainda."));
    gtk_style_context_add_class(gtk_widget_get_style_context(texto), "dim-label");
    gtk_box_pack_start(GTK_BOX(vazio), texto, FALSE, FALSE, 0);
    return vazio;
  }
  GtkWidget* lista = gtk_list_box_new();
  gtk_widget_set_name(lista, "mcp-servidores-lista");
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(lista), GTK_SELECTION_NONE);
  gtk_style_context_add_class(gtk_widget_get_style_context(lista), "frame");
  for (const auto& servidor : servidores) gtk_container_add(GTK_CONTAINER(lista), linhaMcpSrv(s, servidor));
  g_signal_connect_data(lista, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* row, gpointer d) {
                          auto& s = *static_cast<SecaoPtr*>(d);
                          auto* srv = static_cast<ServidorMcp*>(g_object_get_data(G_OBJECT(row), "zerezi-servidor-mcp"));
                          if (srv)
                            abrirFicha(s->estado, s->raiz, *srv,
                                       {recursosDe(s->opcoes.habilidades, *srv), s->opcoes.abrirHabilidade});
                        }),
                        new SecaoPtr(s), [](gpointer d, GClosure*) { delete static_cast<SecaoPtr*>(d); },
                        GConnectFlags{});
  return lista;
}

GtkWidget* lojaMcpSrv(const SecaoPtr& s) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(caixa, "mcp-loja");
  if (s->carregando) {
    GtkWidget* barra = gtk_progress_bar_new();
    gtk_widget_set_name(barra, "mcp-loja-carregando");
    atk_object_set_name(gtk_widget_get_accessible(barra), t("Catálogo MCP"));
    gtk_widget_add_tick_callback(
        barra,
        [](GtkWidget* w, GdkFrameClock* relogio, gpointer) -> gboolean {
          // About ten pulses a second, whatever the frame rate.
          const gint64 agora = gdk_frame_clock_get_frame_time(relogio) / 100000;
          auto* ultimo = static_cast<gint64*>(g_object_get_data(G_OBJECT(w), "zerezi-pulso"));
          if (!ultimo || *ultimo != agora) {
            gtk_progress_bar_pulse(GTK_PROGRESS_BAR(w));
            g_object_set_data_full(G_OBJECT(w), "zerezi-pulso", new gint64(agora),
                                   [](gpointer d) { delete static_cast<gint64*>(d); });
          }
          return G_SOURCE_CONTINUE;
        },
        nullptr, nullptr);
    gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
  } else if (s->erroDaLoja) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(linha), iconeColorido("network-offline-symbolic", 16, kCorDeErro), FALSE, FALSE, 0);
    GtkWidget* erro = rotuloEstilizado(t(*s->erroDaLoja), cssDaCor(kCorDeErro));
    gtk_widget_set_name(erro, "mcp-loja-erro");
    gtk_box_pack_start(GTK_BOX(linha), erro, TRUE, TRUE, 0);
    GtkWidget* tentar = gtk::botaoDeLinha("mcp-loja-tentar", "view-refresh-symbolic", t("Tentar novamente"));
    gtk_widget_set_hexpand(tentar, FALSE);
    gtk::aoClicar(tentar, [s] { base::disparar(carregarLojaMcpSrv(s), "carregar o catálogo MCP"); });
    gtk_box_pack_start(GTK_BOX(linha), tentar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
    return caixa;
  }
  const auto itens = itensListados(s->itens, Mcp::instance().servidores, s->opcoes.busca, s->opcoes.filtro);
  if (itens.empty()) return caixa;
  GtkWidget* titulo = rotuloEstilizado(t("Catálogo MCP"), "font-weight: bold; font-size: 15px;");
  gtk_widget_set_name(titulo, "mcp-loja-titulo");
  gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 4);
  std::set<std::string> categorias;
  for (const auto& i : itens) categorias.insert(i.categoria);
  for (const auto& categoria : categorias) {
    GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(cabeca, ("mcp-categoria-slim-" + categoria).c_str());
    gtk_box_pack_start(GTK_BOX(cabeca),
                       gtk_image_new_from_icon_name("system-software-install-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cabeca), rotuloEstilizado(categoria, "font-weight: 600;"), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), cabeca, FALSE, FALSE, 2);
    for (const auto& item : itens) {
      if (item.categoria != categoria) continue;
      std::function<void()> acao;
      switch (acaoDe(item)) {
      case AcaoDaLoja::nenhuma:
        break;
      case AcaoDaLoja::configurar:
        acao = [s, item] { abrirFormularioMcp(s->estado, s->raiz, std::nullopt, item); };
        break;
      case AcaoDaLoja::instalar:
        acao = [s, item] {
          base::disparar(instalarDaLoja(s->estado, item, [s] { return s->mostrada; }), "instalar o MCP");
        };
        break;
      }
      gtk_box_pack_start(GTK_BOX(caixa), CartaoLoja(item, std::move(acao)), FALSE, FALSE, 0);
    }
  }
  return caixa;
}

GtkWidget* chamadoMcpSrv(GtkWidget* w, const std::string& nome) {
  if (nome == gtk_widget_get_name(w)) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* r = nullptr;
  for (GList* l = filhos; l && !r; l = l->next) r = chamadoMcpSrv(GTK_WIDGET(l->data), nome);
  g_list_free(filhos);
  return r;
}

void desenharSecaoMcpSrv(const SecaoPtr& s) {
  // Redrawing drops the focus with the widget that held it: note which
  // control had it and give it back to its namesake.
  GtkWidget* topo = gtk_widget_get_toplevel(s->raiz);
  GtkWidget* foco = GTK_IS_WINDOW(topo) ? gtk_window_get_focus(GTK_WINDOW(topo)) : nullptr;
  std::string nomeDoFoco, linhaDoFoco;
  if (foco && gtk_widget_is_ancestor(foco, s->raiz)) {
    nomeDoFoco = gtk_widget_get_name(foco);
    if (GtkWidget* row = gtk_widget_get_ancestor(foco, GTK_TYPE_LIST_BOX_ROW)) linhaDoFoco = gtk_widget_get_name(row);
  }
  gtk::esvaziar(s->raiz);
  const auto servidores =
      servidoresListados(Mcp::instance(), s->opcoes.habilidades, s->opcoes.busca, s->opcoes.filtro);
  gtk_box_pack_start(GTK_BOX(s->raiz), cabecalhoMcpSrv(s, servidores.size()), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s->raiz), listaMcpSrv(s, servidores), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(s->raiz), lojaMcpSrv(s), FALSE, FALSE, 8);
  gtk_widget_show_all(s->raiz);
  if (nomeDoFoco.empty()) return;
  GtkWidget* dentro = s->raiz;
  if (!linhaDoFoco.empty())
    if (GtkWidget* row = chamadoMcpSrv(s->raiz, linhaDoFoco)) dentro = row;
  if (GtkWidget* alvo = chamadoMcpSrv(dentro, nomeDoFoco)) gtk_widget_grab_focus(alvo);
}

SecaoPtr secaoDeMcpSrv(GtkWidget* w) {
  auto* p = static_cast<SecaoPtr*>(g_object_get_data(G_OBJECT(w), "zerezi-secao-mcp"));
  return p ? *p : nullptr;
}

} // namespace

namespace mcp_servidores {

std::string cssDaCor(const std::string& cor) { return cor.empty() ? std::string() : "color: " + cor + ";"; }

} // namespace mcp_servidores

GtkWidget* MeusServidoresMcp(AppState& estado, OpcoesMeusServidoresMcp opcoes) {
  auto s = std::make_shared<SecaoMcpSrv>(SecaoMcpSrv{.estado = estado, .opcoes = std::move(opcoes)});
  s->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(s->raiz, "mcp-meus-servidores");
  g_object_set_data_full(G_OBJECT(s->raiz), "zerezi-secao-mcp", new SecaoPtr(s),
                         [](gpointer d) { delete static_cast<SecaoPtr*>(d); });
  for (base::Ouvivel* o : {static_cast<base::Ouvivel*>(&Mcp::instance()), static_cast<base::Ouvivel*>(&estado)})
    s->ouvintes.emplace_back(o, o->adicionarOuvinte([w = std::weak_ptr<SecaoMcpSrv>(s)] {
                               if (auto s = w.lock()) agendarSecaoMcpSrv(s);
                             }));
  g_signal_connect_data(s->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                          auto& s = *static_cast<SecaoPtr*>(d);
                          s->mostrada = false;
                          for (auto& [o, id] : s->ouvintes) o->removerOuvinte(id);
                          s->ouvintes.clear();
                          if (s->agendado) g_source_remove(s->agendado);
                          s->agendado = 0;
                        }),
                        new SecaoPtr(s), [](gpointer d, GClosure*) { delete static_cast<SecaoPtr*>(d); },
                        GConnectFlags{});
  desenharSecaoMcpSrv(s);
  base::disparar(carregarLojaMcpSrv(s), "carregar o catálogo MCP");
  return s->raiz;
}

void filtrarMeusServidoresMcp(GtkWidget* secao, std::string busca, std::string filtro,
                              std::vector<ValorJson> habilidades) {
  SecaoPtr s = secao ? secaoDeMcpSrv(secao) : nullptr;
  if (!s) return;
  s->opcoes.busca = std::move(busca);
  s->opcoes.filtro = std::move(filtro);
  s->opcoes.habilidades = std::move(habilidades);
  desenharSecaoMcpSrv(s);
}

void abrirFichaDoServidorMcp(AppState& estado, GtkWidget* origem, const ServidorMcp& servidor) {
  abrirFicha(estado, origem, servidor, {});
}

} // namespace zerezi
