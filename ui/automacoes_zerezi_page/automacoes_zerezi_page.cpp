#include "ui/automacoes_zerezi_page/automacoes_zerezi_page.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <optional>
#include <set>
#include <string>

#include "base/tarefa.hpp"
#include "core/eventos_zerezi/historico_dos_hooks.hpp"
#include "core/hooks_zerezi/hooks_zerezi.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/plugins/catalogo_plugins.hpp"
#include "core/plugins/disponiveis/disponiveis_para_plugins.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/automacoes_zerezi_page/dialogo_de_hook.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

std::function<base::Tarefa<void>(AppState&, GtkWidget*)> abrirLojaDePlugins;
std::function<base::Tarefa<void>(AppState&, GtkWidget*)> instalarPluginDeArquivo;

namespace {

const char* rotuloDaAcao(TipoAcaoHookZerezi acao) {
  switch (acao) {
  case TipoAcaoHookZerezi::notificacao:
    return "Aviso";
  case TipoAcaoHookZerezi::shell:
    return "Comando";
  case TipoAcaoHookZerezi::http:
    return "HTTP";
  case TipoAcaoHookZerezi::mcp:
    return "MCP";
  case TipoAcaoHookZerezi::agente:
    return "Agente";
  }
  return "Aviso";
}

std::string resumoDoHook(const HookZerezi& h) {
  std::string r = std::string(t(rotuloDaAcao(h.acao))) + " · ";
  for (std::size_t i = 0; i < h.eventos.size(); ++i) r += (i ? ", " : "") + nomeDoTipo(h.eventos[i]);
  return r;
}

std::string resumoDoPlugin(const ManifestoPluginZerezi& p) {
  std::string r;
  for (std::size_t i = 0; i < p.componentes.size(); ++i) r += (i ? ", " : "") + p.componentes[i].chave();
  return r;
}

std::string valorDe(const HookZerezi& h, const char* chave) {
  auto it = h.configuracao.find(chave);
  return it == h.configuracao.end() ? std::string() : it->second;
}

std::string horaDe(std::int64_t ms) {
  GDateTime* d = g_date_time_new_from_unix_local(ms / 1000);
  if (!d) return {};
  gchar* texto = g_date_time_format(d, "%H:%M:%S");
  std::string r = texto ? texto : "";
  g_free(texto);
  g_date_time_unref(d);
  return r;
}

// One run as the person reads it: when, for which event, and how it ended.
std::string textoDaExecucao(const ExecucaoDeHook& e) {
  std::string r = horaDe(e.quandoMs) + " · " + e.evento + " · ";
  if (e.ok) return r + t("concluído");
  return r + (e.aguardando ? t("aguardando") : t("falhou")) + (e.erro.empty() ? "" : ": " + e.erro);
}

// Why the bus will not run a hook the file switches on, in the person's words.
std::string motivoDeFicarDeFora(const HookZerezi& h) {
  if (!EventosZerezi::idValido(h.id))
    return t("ID de hook inválido.") + std::string(" ") +
           t("Este hook não roda: o identificador precisa ter de 3 a 128 letras minúsculas, dígitos, ponto, "
             "sublinhado ou hífen, começando por letra ou dígito. Crie-o de novo com um identificador válido.");
  return {};
}

// What a switched-on hook cannot do as the permissions stand, said before
// it runs: out of the box the terminal is blocked.
std::string avisoDaPermissao(const HookZerezi& h) {
  if (!h.habilitado) return {};
  Capacidade c;
  if (h.acao == TipoAcaoHookZerezi::shell)
    c = Capacidade::terminalLocal;
  else if (h.acao == TipoAcaoHookZerezi::http)
    c = Capacidade::redeExterna;
  else
    return {};
  try {
    if (Permissoes::instance().de(c) != Permissao::negar) return {};
  } catch (const std::exception&) {
    return {}; // no permissions to read yet
  }
  return preencher(t("«{porta}» está bloqueado nas permissões: este hook não roda até você deixar essa permissão em "
                     "«Perguntar sempre» ou «Liberado» em Ajustes › Permissões."),
                   {{"porta", t(nomeDe(c))}});
}

GtkWidget* comClasse(GtkWidget* w, const char* classe) {
  gtk_style_context_add_class(gtk_widget_get_style_context(w), classe);
  return w;
}

// A half's header: title and subtitle on the left, its buttons on the right.
GtkWidget* cabecalhoDaMetade(const char* nome, const char* titulo, const char* subtitulo, GtkWidget** botoes) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, nome);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  const std::string n = nome;
  GtkWidget* tit = conta_extra::rotulo((n + "-titulo").c_str(), t(titulo));
  gtk_box_pack_start(GTK_BOX(textos), comClasse(tit, "titulo"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), conta_extra::rotulo((n + "-subtitulo").c_str(), t(subtitulo), true), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  *botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_valign(*botoes, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(linha), *botoes, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* acharPorNome(GtkWidget* w, const std::string& nome) {
  if (nome == gtk_widget_get_name(w)) return w;
  if (!GTK_IS_CONTAINER(w)) return nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(w));
  GtkWidget* achado = nullptr;
  for (GList* f = filhos; f && !achado; f = f->next) achado = acharPorNome(GTK_WIDGET(f->data), nome);
  g_list_free(filhos);
  return achado;
}

GtkWidget* botaoComTexto(const char* nome, const char* icone, const char* texto) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(texto), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), dentro);
  atk_object_set_name(gtk_widget_get_accessible(b), texto);
  return b;
}

struct PaginaAutomacoesZerezi {
  AppState* estado = nullptr;
  GtkWidget* raiz = nullptr;
  GtkWidget* lista = nullptr;
  base::Ouvivel::Id ouvinteHooks = 0;
  base::Ouvivel::Id ouvinteExecucoes = 0;
  base::Ouvivel::Id ouvintePermissoes = 0;
  std::set<std::string> execucoesAbertas;
  base::Ouvivel::Id ouvintePlugins = 0;
  guint reconstrucao = 0;
  base::EscopoDeTarefas tarefas;

  void avisar(const std::string& texto) {
    if (raiz && gtk_widget_get_mapped(raiz)) avisarNoTopo(raiz, AvisoNoTopo{.texto = texto});
  }

  // Catalogues notify from inside their operations, and a switch that asked
  // for the change is still in its own signal: rebuild once, on the loop.
  void agendar() {
    if (reconstrucao || !lista) return;
    reconstrucao = g_idle_add(
        +[](gpointer d) -> gboolean {
          auto* p = static_cast<PaginaAutomacoesZerezi*>(d);
          p->reconstrucao = 0;
          p->mostrar();
          return G_SOURCE_REMOVE;
        },
        this);
  }

  GtkWidget* chave(const std::string& nome, const std::string& leitura, bool ligada) {
    GtkWidget* s = gtk_switch_new();
    gtk_widget_set_name(s, nome.c_str());
    gtk_switch_set_active(GTK_SWITCH(s), ligada);
    gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
    atk_object_set_name(gtk_widget_get_accessible(s), leitura.c_str());
    return s;
  }

  GtkWidget* remover(const std::string& nome) {
    GtkWidget* b = gtk::botaoDeIcone("user-trash-symbolic", nome.c_str(), t("Remover"));
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    return b;
  }

  // One row of either list: icon, texts, the switch and the remove button.
  // `ligar` and `tirar` get the row's id; the switch's state is read when it moves.
  GtkWidget* linhaDoCatalogo(const std::string& prefixo, const std::string& id, const char* icone,
                             const std::string& leituraDaChave, bool ligado, GtkWidget* textos,
                             base::Tarefa<void> (PaginaAutomacoesZerezi::*ligar)(std::string, bool),
                             base::Tarefa<void> (PaginaAutomacoesZerezi::*tirar)(std::string)) {
    GtkWidget* moldura = gtk_frame_new(nullptr);
    gtk_widget_set_name(moldura, (prefixo + "-" + id).c_str());
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    gtk_container_set_border_width(GTK_CONTAINER(linha), 10);
    GtkWidget* imagem = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
    gtk_widget_set_valign(imagem, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(linha), imagem, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);

    GtkWidget* s = chave(prefixo + "-ligado-" + id, leituraDaChave, ligado);
    struct Dado {
      std::string id;
      base::Tarefa<void> (PaginaAutomacoesZerezi::*ligar)(std::string, bool);
      std::string prefixo;
    };
    g_signal_connect_data(s, "notify::active", G_CALLBACK(+[](GtkSwitch* s, GParamSpec*, gpointer d) {
                            auto* dado = static_cast<Dado*>(d);
                            auto* p = static_cast<PaginaAutomacoesZerezi*>(
                                g_object_get_data(G_OBJECT(s), "zerezi-pagina-automacoes"));
                            if (p)
                              p->tarefas.disparar((p->*(dado->ligar))(dado->id, gtk_switch_get_active(s)),
                                                  "ligar um " + dado->prefixo);
                          }),
                          new Dado{id, ligar, prefixo}, +[](gpointer d, GClosure*) { delete static_cast<Dado*>(d); },
                          G_CONNECT_DEFAULT);
    g_object_set_data(G_OBJECT(s), "zerezi-pagina-automacoes", this);
    gtk_box_pack_start(GTK_BOX(linha), s, FALSE, FALSE, 0);
    GtkWidget* r = remover(prefixo + "-remover-" + id);
    gtk::aoClicar(r, [this, id, tirar, prefixo] { tarefas.disparar((this->*tirar)(id), "remover um " + prefixo); });
    gtk_box_pack_start(GTK_BOX(linha), r, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(moldura), linha);
    return moldura;
  }

  GtkWidget* linhaDoHook(const HookZerezi& h) {
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_pack_start(GTK_BOX(textos), comClasse(conta_extra::rotulo("hook-id", h.id), "titulo-do-cartao"), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(textos), conta_extra::rotulo("hook-resumo", resumoDoHook(h), true), FALSE, FALSE, 0);
    // What a shell or HTTP hook does is shown whole: nothing of a command
    // that runs on its own may hide behind an ellipsis. An address loses its
    // keys as it does in the log.
    std::string detalhe;
    const char* nomeDoDetalhe = nullptr;
    if (h.acao == TipoAcaoHookZerezi::shell) {
      detalhe = valorDe(h, "comando");
      nomeDoDetalhe = "hook-comando";
    } else if (h.acao == TipoAcaoHookZerezi::http) {
      detalhe = enderecoDoHookMascarado(valorDe(h, "url"));
      nomeDoDetalhe = "hook-url";
    }
    if (nomeDoDetalhe) {
      GtkWidget* d = conta_extra::rotulo(nomeDoDetalhe, detalhe);
      gtk_label_set_line_wrap_mode(GTK_LABEL(d), PANGO_WRAP_WORD_CHAR);
      gtk_label_set_selectable(GTK_LABEL(d), TRUE);
      gtk_box_pack_start(GTK_BOX(textos), comClasse(d, "monospace"), FALSE, FALSE, 0);
    }
    // A hook the bus refuses never runs, whatever the file says: it shows as
    // off, with why, and its switch cannot turn it on.
    const std::string foraDoBarramento = motivoDeFicarDeFora(h);
    if (!foraDoBarramento.empty()) {
      GtkWidget* motivo = conta_extra::rotulo("hook-invalido", foraDoBarramento, true);
      gtk_box_pack_start(GTK_BOX(textos), comClasse(motivo, "error"), FALSE, FALSE, 0);
    }
    const std::string semPermissao = foraDoBarramento.empty() ? avisoDaPermissao(h) : std::string();
    if (!semPermissao.empty()) {
      GtkWidget* aviso = conta_extra::rotulo("hook-permissao", semPermissao, true);
      gtk_box_pack_start(GTK_BOX(textos), comClasse(aviso, "warning"), FALSE, FALSE, 0);
    }
    const auto execucoes = HistoricoDosHooks::instance().de(h.id);
    if (!execucoes.empty()) {
      const auto& ultima = execucoes.front();
      GtkWidget* l =
          conta_extra::rotulo("hook-ultima", std::string(t("Última execução")) + ": " + textoDaExecucao(ultima), true);
      gtk_label_set_selectable(GTK_LABEL(l), TRUE);
      if (!ultima.ok && !ultima.aguardando) comClasse(l, "error");
      gtk_box_pack_start(GTK_BOX(textos), l, FALSE, FALSE, 0);
      const std::string titulo = std::string(t("Execuções")) + " (" + std::to_string(execucoes.size()) + ")";
      GtkWidget* expansor = gtk_expander_new(titulo.c_str());
      gtk_widget_set_name(expansor, "hook-execucoes");
      // A new run rebuilds the row; the list stays open if it was.
      gtk_expander_set_expanded(GTK_EXPANDER(expansor), execucoesAbertas.count(h.id) > 0);
      struct Aberto {
        std::set<std::string>* abertas;
        std::string id;
      };
      g_signal_connect_data(
          expansor, "notify::expanded", G_CALLBACK(+[](GtkExpander* e, GParamSpec*, gpointer d) {
            auto* a = static_cast<Aberto*>(d);
            if (gtk_expander_get_expanded(e))
              a->abertas->insert(a->id);
            else
              a->abertas->erase(a->id);
          }),
          new Aberto{&execucoesAbertas, h.id}, +[](gpointer d, GClosure*) { delete static_cast<Aberto*>(d); },
          G_CONNECT_DEFAULT);
      GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
      for (const auto& e : execucoes) {
        GtkWidget* item = conta_extra::rotulo("hook-execucao", textoDaExecucao(e), true);
        gtk_label_set_selectable(GTK_LABEL(item), TRUE);
        gtk_box_pack_start(GTK_BOX(lista), item, FALSE, FALSE, 0);
      }
      gtk_container_add(GTK_CONTAINER(expansor), lista);
      gtk_box_pack_start(GTK_BOX(textos), expansor, FALSE, FALSE, 0);
    }
    GtkWidget* linha =
        linhaDoCatalogo("hook", h.id, "weather-storm-symbolic", std::string(t("Ligar o hook")) + " " + h.id,
                        h.habilitado && foraDoBarramento.empty(), textos, &PaginaAutomacoesZerezi::ligarHook,
                        &PaginaAutomacoesZerezi::removerHook);
    if (!foraDoBarramento.empty())
      if (GtkWidget* chave = acharPorNome(linha, "hook-ligado-" + h.id)) gtk_widget_set_sensitive(chave, FALSE);
    return linha;
  }

  GtkWidget* linhaDoPlugin(const ManifestoPluginZerezi& p) {
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_pack_start(GTK_BOX(textos),
                       comClasse(conta_extra::rotulo("plugin-nome", p.nome + " " + p.versao), "titulo-do-cartao"),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(textos), conta_extra::rotulo("plugin-componentes", resumoDoPlugin(p), true), FALSE,
                       FALSE, 0);
    return linhaDoCatalogo("plugin", p.id, "application-x-addon-symbolic",
                           std::string(t("Ligar o plugin")) + " " + p.nome, p.habilitado, textos,
                           &PaginaAutomacoesZerezi::ligarPlugin, &PaginaAutomacoesZerezi::removerPlugin);
  }

  // Rebuilt from the catalogues, keeping the focused control (by its name)
  // and the scroll where they were.
  void mostrar() {
    if (!lista) return;
    std::string focado;
    GtkWidget* topo = gtk_widget_get_toplevel(lista);
    if (GTK_IS_WINDOW(topo))
      if (GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(topo)); f && gtk_widget_is_ancestor(f, lista))
        focado = gtk_widget_get_name(f);
    GtkAdjustment* rolagem = nullptr;
    for (GtkWidget* w = lista; w && !rolagem; w = gtk_widget_get_parent(w))
      if (GTK_IS_SCROLLED_WINDOW(w)) rolagem = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w));
    const double posicao = rolagem ? gtk_adjustment_get_value(rolagem) : 0;
    montar();
    if (rolagem) gtk_adjustment_set_value(rolagem, posicao);
    if (!focado.empty())
      if (GtkWidget* f = acharPorNome(lista, focado)) gtk_widget_grab_focus(f);
  }

  void montar() {
    gtk::esvaziar(lista);
    GtkWidget* botoes = nullptr;
    gtk_box_pack_start(GTK_BOX(lista),
                       cabecalhoDaMetade("hooks-cabecalho", "Hooks",
                                         "Reagem a eventos do trabalho: ferramenta, checkpoint, tarefa e cancelamento.",
                                         &botoes),
                       FALSE, FALSE, 0);
    GtkWidget* novo = botaoComTexto("hooks-novo", "list-add-symbolic", t("Novo"));
    gtk::aoClicar(novo, [this] { tarefas.disparar(criarHook(), "criar um hook"); });
    gtk_box_pack_start(GTK_BOX(botoes), novo, FALSE, FALSE, 0);
    const auto hooks = CatalogoHooksZerezi::instance().itens();
    if (hooks.empty())
      gtk_box_pack_start(GTK_BOX(lista), conta_extra::rotulo("hooks-vazio", t("Nenhum hook ainda."), true), FALSE,
                         FALSE, 0);
    for (const auto& h : hooks) gtk_box_pack_start(GTK_BOX(lista), linhaDoHook(h), FALSE, FALSE, 0);

    GtkWidget* divisor = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_widget_set_name(divisor, "automacoes-zerezi-divisor");
    gtk_widget_set_margin_top(divisor, 12);
    gtk_widget_set_margin_bottom(divisor, 12);
    gtk_box_pack_start(GTK_BOX(lista), divisor, FALSE, FALSE, 0);

    gtk_box_pack_start(
        GTK_BOX(lista),
        cabecalhoDaMetade("plugins-cabecalho", "Plugins",
                          "Um plugin só agrupa o que já existe. Ele nasce desligado e nada é copiado ou renomeado.",
                          &botoes),
        FALSE, FALSE, 0);
    GtkWidget* loja = botaoComTexto("plugins-loja", "system-software-install-symbolic", t("Loja"));
    gtk_widget_set_sensitive(loja, static_cast<bool>(abrirLojaDePlugins));
    gtk::aoClicar(loja, [this] { tarefas.disparar(depois(abrirLojaDePlugins), "abrir a loja de plugins"); });
    gtk_box_pack_start(GTK_BOX(botoes), loja, FALSE, FALSE, 0);
    GtkWidget* arquivo = gtk::botaoDeIcone("document-open-symbolic", "plugins-instalar-de-arquivo",
                                           t("Instalar de um arquivo"));
    gtk_widget_set_sensitive(arquivo, static_cast<bool>(instalarPluginDeArquivo));
    gtk::aoClicar(arquivo,
                  [this] { tarefas.disparar(depois(instalarPluginDeArquivo), "instalar um plugin de um arquivo"); });
    gtk_box_pack_start(GTK_BOX(botoes), arquivo, FALSE, FALSE, 0);
    const auto plugins = CatalogoPluginsZerezi::instance().itens();
    if (plugins.empty())
      gtk_box_pack_start(GTK_BOX(lista), conta_extra::rotulo("plugins-vazio", t("Nenhum plugin instalado."), true),
                         FALSE, FALSE, 0);
    for (const auto& p : plugins) gtk_box_pack_start(GTK_BOX(lista), linhaDoPlugin(p), FALSE, FALSE, 0);
    gtk_widget_show_all(lista);
  }

  base::Tarefa<void> depois(const std::function<base::Tarefa<void>(AppState&, GtkWidget*)>& gancho) {
    if (!gancho || !raiz) co_return;
    auto feito = gancho(*estado, raiz);
    co_await std::move(feito);
    agendar();
  }

  base::Tarefa<void> criarHook() {
    auto pedido = pedirNovoHook();
    std::optional<HookZerezi> novo = co_await std::move(pedido);
    if (!novo || !raiz) co_return;
    std::string falha;
    try {
      auto salvo = CatalogoHooksZerezi::instance().salvar(*novo);
      co_await std::move(salvo);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      falha = e.what();
    }
    if (falha.empty())
      avisar(std::string(t("Hook criado (desligado)")) + ": " + novo->id);
    else
      avisar(falha);
  }

  base::Tarefa<void> ligarHook(std::string id, bool ligado) {
    std::string falha;
    try {
      auto feito = CatalogoHooksZerezi::instance().definirHabilitado(id, ligado);
      co_await std::move(feito);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      falha = e.what();
    }
    if (falha.empty()) co_return;
    avisar(falha);
    agendar(); // the switch goes back to what the catalogue holds
  }

  base::Tarefa<void> removerHook(std::string id) {
    auto feito = CatalogoHooksZerezi::instance().remover(std::move(id));
    co_await std::move(feito);
  }

  base::Tarefa<void> ligarPlugin(std::string id, bool ligado) {
    std::string falha;
    try {
      auto feito = CatalogoPluginsZerezi::instance().definirHabilitado(
          id, ligado, componentesDisponiveisParaPlugins(), permissoesConhecidasParaPlugins());
      co_await std::move(feito);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      falha = e.what();
    }
    if (falha.empty()) co_return;
    avisar(falha);
    agendar();
  }

  base::Tarefa<void> removerPlugin(std::string id) {
    auto feito = CatalogoPluginsZerezi::instance().remover(std::move(id));
    co_await std::move(feito);
  }

  void parar() {
    if (ouvinteHooks) CatalogoHooksZerezi::instance().removerOuvinte(ouvinteHooks);
    if (ouvinteExecucoes) HistoricoDosHooks::instance().removerOuvinte(ouvinteExecucoes);
    if (ouvintePermissoes) Permissoes::instance().removerOuvinte(ouvintePermissoes);
    ouvinteExecucoes = ouvintePermissoes = 0;
    if (ouvintePlugins) CatalogoPluginsZerezi::instance().removerOuvinte(ouvintePlugins);
    ouvinteHooks = ouvintePlugins = 0;
    if (reconstrucao) g_source_remove(reconstrucao);
    reconstrucao = 0;
    raiz = lista = nullptr;
  }
};

} // namespace

GtkWidget* AutomacoesZereziPage(AppState& estado, bool embutida) {
  auto* p = new PaginaAutomacoesZerezi();
  p->estado = &estado;
  p->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->lista, "automacoes-zerezi-lista");
  gtk_widget_set_margin_bottom(p->lista, 32);
  GtkWidget* pagina = conta_extra::pagina(
      "automacoes-zerezi-conteudo", conta_extra::cabecalho(t("Automações do Zerezi"), embutida), Miolo(p->lista, 820));
  gtk_widget_set_name(pagina, "automacoes-zerezi-page");
  p->raiz = pagina;
  g_object_set_data_full(G_OBJECT(pagina), "zerezi-automacoes-zerezi", p, [](gpointer d) {
    auto* p = static_cast<PaginaAutomacoesZerezi*>(d);
    p->parar();
    delete p;
  });
  g_signal_connect(pagina, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<PaginaAutomacoesZerezi*>(d)->parar();
                   }),
                   p);
  p->ouvinteHooks = CatalogoHooksZerezi::instance().adicionarOuvinte([p] { p->agendar(); });
  p->ouvinteExecucoes = HistoricoDosHooks::instance().adicionarOuvinte([p] { p->agendar(); });
  p->ouvintePermissoes = Permissoes::instance().adicionarOuvinte([p] { p->agendar(); });
  p->ouvintePlugins = CatalogoPluginsZerezi::instance().adicionarOuvinte([p] { p->agendar(); });
  p->mostrar();
  gtk_widget_show_all(pagina);
  return pagina;
}

void instalarPaginaDeAutomacoesZerezi() {
  PaginasDosAjustes::registrar("automacoes-zerezi",
                               [](AppState& estado, bool embutida) { return AutomacoesZereziPage(estado, embutida); });
}

} // namespace zerezi
