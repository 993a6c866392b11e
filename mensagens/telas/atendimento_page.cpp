#include "mensagens/telas/atendimento_page.hpp"

#include <gdk/gdkkeysyms.h>

#include <utility>

#include "app/janela/navegador.hpp"
#include "base/sinal.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/atendente/atendimento_modelos.hpp"
#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/pedidos_de_canal.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "mensagens/telas/atendimento_page_privado.hpp"
#include "mensagens/telas/editor_atendimento.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::atendimento_page_detalhe {

const char* const kContaMudou = "A conta mudou. Abra novamente.";

Pagina::Pagina(ContaMensageiro c) : conta(std::move(c)), idioma(Idioma::atual()) {}

std::string Pagina::a(std::string_view texto) const { return textoAtendimento(texto, idioma); }

GtkWidget* rotulo(const std::string& texto, const char* css) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (css) estilizar(l, css);
  return l;
}

GtkWidget* cabecalhoDeSecao(const std::string& texto) {
  return rotulo(texto, "label { font-weight: 600; margin-top: 8px; }");
}

void avisar(const Pagina& p, const std::string& texto) {
  if (p.segue()) visual_mensagens::avisarMensagens(p.raiz, texto);
}

void avisarErro(const Pagina& p, std::exception_ptr erro) {
  avisar(p, AtendimentoCliente::textoDoErro(erro, p.idioma));
}

namespace {

std::string textoDaCargaDoAtendimento(std::exception_ptr erro, std::string_view idioma) {
  try {
    std::rethrow_exception(erro);
  } catch (const LlmException& e) {
    if (!e.status()) return textoAtendimento("Não foi possível carregar o atendimento.", idioma);
    // The service answers 404 at the root of an inbox whose desk was never set up.
    if (*e.status() == 404) return textoAtendimento("O atendimento ainda não está ativo nesta caixa.", idioma);
    return AtendimentoCliente::textoDoErro(erro, idioma);
  } catch (...) {
    return textoAtendimento("Não foi possível carregar o atendimento.", idioma);
  }
}

// ---- loading ----

base::Tarefa<void> carregar(Dono p) {
  if (p->ocupado || !p->cliente || !p->cliente->atual()) co_return;
  p->ocupado = true;
  p->erroDaCarga.reset();
  p->partesQueFalharam.clear();
  _mudou(p);
  try {
    auto carga = p->cliente->carregar();
    co_await std::move(carga);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (p->segue()) p->erroDaCarga = textoDaCargaDoAtendimento(std::current_exception(), p->idioma);
    p->ocupado = false;
    _mudou(p);
    co_return;
  }
  if (!p->segue()) {
    p->ocupado = false;
    co_return;
  }
  std::vector<std::string> falhas;

  try {
    auto pedido = MensagensApi::pedir("GET", "/conta/" + componenteDaUriMensagens(p->conta.id()) + "/pessoas");
    const nlohmann::json r = co_await std::move(pedido);
    p->pessoas.clear();
    const Json lista = atendimento_modelos::mapas(Json::parse(r.is_object() && r.contains("pessoas") ? r["pessoas"].dump() : "null"));
    for (const auto& x : lista) p->pessoas.emplace_back(x);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falhas.push_back("Agentes");
    p->pessoas.clear();
  }
  if (!p->segue()) {
    p->ocupado = false;
    co_return;
  }

  try {
    auto pedido = p->cliente->relatorio();
    const nlohmann::json r = co_await std::move(pedido);
    p->relatorio = Json::parse(r.dump());
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falhas.push_back("Relatórios");
    p->relatorio.reset();
  }
  if (!p->segue()) {
    p->ocupado = false;
    co_return;
  }

  if (p->comCampanhas()) {
    try {
      auto pedido = p->cliente->destinatarios();
      const nlohmann::json r = co_await std::move(pedido);
      p->destinatarios.clear();
      for (const auto& x : atendimento_modelos::mapas(Json::parse(r.dump()))) p->destinatarios.push_back(x);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      falhas.push_back("Campanhas");
      p->destinatarios.clear();
    }
    if (!p->segue()) {
      p->ocupado = false;
      co_return;
    }
    try {
      auto pedido = PedidosDeCanal::modelosTodos(p->conta);
      const auto modelos = co_await std::move(pedido);
      p->modelosDaCampanha = atendimento_page::modelosDaCampanha(modelos);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      falhas.push_back("Campanhas");
      p->modelosDaCampanha.clear();
    }
    if (p->modelosDaCampanha.empty()) p->modeloEscolhido.reset();
    else p->modeloEscolhido = p->modelosDaCampanha.front();
    if (!p->segue()) {
      p->ocupado = false;
      co_return;
    }
  }

  p->partesQueFalharam = atendimento_page::semRepeticao(falhas);
  p->ocupado = false;
  _mudou(p);
}

// ---- editing ----

struct Edicao {
  std::optional<ValorJson> resultado;
  base::Sinal fechou;
};

// The editor, or, once the account changed, a page that says so.
GtkWidget* molduraDoEditor(const Dono& p, EditorAtendimento editor, std::shared_ptr<Edicao> edicao) {
  GtkWidget* moldura = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(moldura, "atendimento-editor");
  GtkWidget* pagina = EditorAtendimentoPage(std::move(editor), [edicao](std::optional<ValorJson> r) {
    edicao->resultado = std::move(r);
    edicao->fechou.disparar();
  });
  gtk_box_pack_start(GTK_BOX(moldura), pagina, TRUE, TRUE, 0);
  struct Vigia {
    std::weak_ptr<Pagina> p;
    GtkWidget* moldura;
    base::Ouvivel::Id id = 0;
    bool trocado = false;
  };
  auto* v = new Vigia{p, moldura};
  v->id = p->cliente->adicionarOuvinte([v] {
    auto dono = v->p.lock();
    if (v->trocado || !dono || !dono->cliente || dono->cliente->atual()) return;
    v->trocado = true;
    gtk::esvaziar(v->moldura);
    GtkWidget* aviso = conta_extra::pagina("atendimento-editor-conta-mudou",
                                           conta_extra::cabecalho(dono->a(kContaMudou), false),
                                           gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
    gtk_box_pack_start(GTK_BOX(v->moldura), aviso, TRUE, TRUE, 0);
    gtk_widget_show_all(v->moldura);
  });
  g_signal_connect_data(moldura, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                          auto* v = static_cast<Vigia*>(d);
                          if (auto dono = v->p.lock(); dono && dono->cliente && v->id)
                            dono->cliente->removerOuvinte(std::exchange(v->id, 0));
                        }),
                        v, +[](gpointer d, GClosure*) { delete static_cast<Vigia*>(d); }, GConnectFlags(0));
  gtk_widget_show_all(moldura);
  return moldura;
}

base::Tarefa<void> editar(Dono p, std::string tipo, std::optional<Json> item) {
  const RetratoAtendimento* r = p->retrato();
  if (!p->segue() || !r || !p->admin() || p->ocupado) co_return;
  Navegador* n = navegadorDe(p->raiz);
  if (!n) co_return;
  auto edicao = std::make_shared<Edicao>();
  EditorAtendimento editor{tipo, p->idioma, *r,
                           item ? std::optional<ValorJson>(ValorJson(*item)) : std::nullopt, p->pessoas};
  n->empilhar(molduraDoEditor(p, std::move(editor), edicao));
  co_await edicao->fechou.esperar();
  if (!edicao->resultado || !p->segue()) co_return;
  auto salvar = ocupadoDurante(
      p,
      [p, tipo, edicao]() -> base::Tarefa<void> {
        nlohmann::json corpo = nlohmann::json::parse(edicao->resultado->json().dump());
        if (tipo == "config") {
          auto envio = p->cliente->salvarConfig(std::move(corpo), p->idioma);
          co_await std::move(envio);
        } else {
          auto envio = p->cliente->salvarItem(tipo, std::move(corpo));
          co_await std::move(envio);
        }
      },
      p->a("Salvo."));
  co_await std::move(salvar);
}

base::Tarefa<void> configurar(Dono p, std::function<base::Tarefa<void>(AtendimentoCliente&)> acao) {
  if (p->ocupado || !p->admin() || !p->segue()) co_return;
  // The desk client's changes reload the snapshot themselves.
  auto mudanca = ocupadoDurante(p, [p, acao = std::move(acao)] { return acao(*p->cliente); });
  co_await std::move(mudanca);
}

// ---- header and body ----

GtkWidget* cabecalho(const Dono& p) {
  GtkWidget* barra = conta_extra::cabecalho(p->a("Atendimento"), false);
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(barra));
  for (GList* l = filhos; l; l = l->next)
    if (std::string_view(gtk_widget_get_name(GTK_WIDGET(l->data))) == "pagina-titulo") p->titulo = GTK_WIDGET(l->data);
  g_list_free(filhos);
  p->atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "atendimento-atualizar", p->a("Atualizar").c_str());
  std::weak_ptr<Pagina> fraca = p;
  gtk::aoClicar(p->atualizar, [fraca] {
    if (auto dono = fraca.lock()) _carregar(dono);
  });
  gtk_box_pack_end(GTK_BOX(barra), p->atualizar, FALSE, FALSE, 0);
  return barra;
}

GtkWidget* centrado(GtkWidget* filho) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_valign(caixa, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(caixa, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(caixa), filho, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* botaoTentar(const Dono& p, const char* nome) {
  GtkWidget* b = gtk_button_new_with_label(p->a("Tentar de novo").c_str());
  gtk_widget_set_name(b, nome);
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name("view-refresh-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  gtk_widget_set_halign(b, GTK_ALIGN_CENTER);
  std::weak_ptr<Pagina> fraca = p;
  gtk::aoClicar(b, [fraca] {
    if (auto dono = fraca.lock()) _carregar(dono);
  });
  return b;
}

// A tab's scrolling column, at most 820 wide; the column is returned.
GtkWidget* aba(const Dono& p, const char* chave, const char* titulo) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(coluna, (std::string("atendimento-aba-") + chave).c_str());
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  GtkWidget* miolo = Miolo(coluna, 820);
  gtk_container_add(GTK_CONTAINER(rolagem), miolo);
  GtkWidget* rotuloDaAba = gtk_label_new(p->a(titulo).c_str());
  gtk_widget_set_name(rotuloDaAba, (std::string("atendimento-aba-titulo-") + chave).c_str());
  gtk_notebook_append_page(GTK_NOTEBOOK(p->abas), rolagem, rotuloDaAba);
  return coluna;
}

void mostrarSo(GtkWidget* pilha, const char* nome) { gtk_stack_set_visible_child_name(GTK_STACK(pilha), nome); }

} // namespace

void _mudou(const Dono& p) {
  if (!p->raiz) return;
  const bool atual = p->cliente && p->cliente->atual();
  if (p->titulo) {
    std::string t = p->a("Atendimento");
    const std::string caixa = atendimento_page::rotuloDaCaixa(p->conta);
    if (atual && !caixa.empty()) t += " · " + caixa;
    gtk::definirTexto(p->titulo, t);
  }
  gtk_widget_set_sensitive(p->atualizar, !p->ocupado);
  if (!atual) return mostrarSo(p->corpo, "mudou");
  if (p->erroDaCarga) {
    gtk::definirTexto(p->erroTexto, *p->erroDaCarga);
    gtk_widget_set_sensitive(p->tentar, !p->ocupado);
    return mostrarSo(p->corpo, "erro");
  }
  const RetratoAtendimento* r = p->retrato();
  if (!r) return mostrarSo(p->corpo, "carregando");
  gtk_widget_set_visible(p->progresso, p->ocupado);
  gtk_widget_set_visible(p->faixa, !p->partesQueFalharam.empty());
  if (!p->partesQueFalharam.empty()) {
    std::string t = p->a("Parte dos dados não carregou") + ": ";
    for (std::size_t i = 0; i < p->partesQueFalharam.size(); ++i) t += (i ? ", " : "") + p->a(p->partesQueFalharam[i]);
    gtk::definirTexto(p->faixaTexto, t);
    gtk_widget_set_sensitive(p->faixaTentar, !p->ocupado);
  }
  _lista(p, p->respostas, "respostas", "Nova resposta", r->respostas.json());
  _lista(p, p->macros, "macros", "Nova macro", r->macros.json());
  _lista(p, p->etiquetas, "etiquetas", "Nova etiqueta", r->etiquetas.json());
  _distribuicao(p);
  _relatorio(p);
  gtk::esvaziar(p->ajudaLugar);
  if (auto it = r->config.json().find("ajuda_url"); it != r->config.json().end() && it->is_string()) {
    const std::string url = it->get<std::string>();
    GtkWidget* copiar = gtk_button_new_with_label(p->a("Copiar link").c_str());
    gtk_widget_set_name(copiar, "atendimento-copiar-link");
    gtk_widget_set_halign(copiar, GTK_ALIGN_START);
    gtk::aoClicar(copiar, [url] {
      gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), url.c_str(), static_cast<gint>(url.size()));
    });
    gtk_box_pack_start(GTK_BOX(p->ajudaLugar), copiar, FALSE, FALSE, 0);
    gtk_widget_show_all(p->ajudaLugar);
  }
  _lista(p, p->artigos, "artigos", "Novo artigo", r->artigos.json());
  if (p->campanhas) _campanhas(p);
  mostrarSo(p->corpo, "abas");
}

void _carregar(const Dono& p) {
  if (!p->ocupado && p->segue()) base::disparar(carregar(p), "carregar o atendimento da caixa");
}

void _editar(const Dono& p, const std::string& tipo, std::optional<Json> item) {
  if (p->segue() && p->retrato() && p->admin() && !p->ocupado)
    base::disparar(editar(p, tipo, std::move(item)), "editar o atendimento da caixa");
}

base::Tarefa<void> ocupadoDurante(Dono p, std::function<base::Tarefa<void>()> trabalho, std::string feito) {
  p->ocupado = true;
  _mudou(p);
  try {
    auto t = trabalho();
    co_await std::move(t);
    p->ocupado = false;
    if (!feito.empty()) avisar(*p, feito);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    p->ocupado = false;
    avisarErro(*p, std::current_exception());
  }
  _mudou(p);
}

void _configurar(const Dono& p, std::function<base::Tarefa<void>(AtendimentoCliente&)> acao) {
  if (!p->ocupado && p->admin() && p->segue())
    base::disparar(configurar(p, std::move(acao)), "mudar o atendimento da caixa");
}

} // namespace zerezi::atendimento_page_detalhe

namespace zerezi {

GtkWidget* AtendimentoPage(ContaMensageiro conta) {
  using namespace atendimento_page_detalhe;
  auto p = std::make_shared<Pagina>(std::move(conta));
  p->cliente = std::make_unique<AtendimentoCliente>(p->conta.id());
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  p->raiz = raiz;
  gtk_widget_set_name(raiz, "atendimento-page");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 12);
  g_object_set_data_full(G_OBJECT(raiz), "atendimento-page", new Dono(p), +[](gpointer d) { delete static_cast<Dono*>(d); });
  gtk_box_pack_start(GTK_BOX(raiz), cabecalho(p), FALSE, FALSE, 0);

  p->corpo = gtk_stack_new();
  gtk_widget_set_name(p->corpo, "atendimento-corpo");
  gtk_box_pack_start(GTK_BOX(raiz), p->corpo, TRUE, TRUE, 0);

  GtkWidget* mudou = rotulo(p->a(kContaMudou));
  gtk_widget_set_name(mudou, "atendimento-conta-mudou");
  gtk_stack_add_named(GTK_STACK(p->corpo), centrado(mudou), "mudou");

  GtkWidget* erro = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(erro, "atendimento-erro");
  gtk_box_pack_start(GTK_BOX(erro), gtk_image_new_from_icon_name("network-offline-symbolic", GTK_ICON_SIZE_DIALOG),
                     FALSE, FALSE, 0);
  p->erroTexto = rotulo("");
  gtk_widget_set_name(p->erroTexto, "atendimento-erro-texto");
  gtk_label_set_justify(GTK_LABEL(p->erroTexto), GTK_JUSTIFY_CENTER);
  gtk_label_set_xalign(GTK_LABEL(p->erroTexto), 0.5);
  gtk_box_pack_start(GTK_BOX(erro), p->erroTexto, FALSE, FALSE, 0);
  p->tentar = botaoTentar(p, "atendimento-tentar-de-novo");
  gtk_box_pack_start(GTK_BOX(erro), p->tentar, FALSE, FALSE, 0);
  gtk_stack_add_named(GTK_STACK(p->corpo), centrado(erro), "erro");

  GtkWidget* girando = gtk_spinner_new();
  gtk_widget_set_name(girando, "atendimento-carregando");
  gtk_spinner_start(GTK_SPINNER(girando));
  gtk_widget_set_size_request(girando, 32, 32);
  gtk_stack_add_named(GTK_STACK(p->corpo), centrado(girando), "carregando");

  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  p->progresso = gtk_progress_bar_new();
  gtk_widget_set_name(p->progresso, "atendimento-progresso");
  estilizar(p->progresso, "progressbar trough, progressbar progress { min-height: 2px; }");
  gtk_widget_set_no_show_all(p->progresso, TRUE);
  g_timeout_add_full(G_PRIORITY_DEFAULT, 120, +[](gpointer d) -> gboolean {
                       auto dono = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
                       if (!dono || !dono->raiz) return G_SOURCE_REMOVE;
                       if (gtk_widget_get_visible(dono->progresso)) gtk_progress_bar_pulse(GTK_PROGRESS_BAR(dono->progresso));
                       return G_SOURCE_CONTINUE;
                     },
                     new std::weak_ptr<Pagina>(p), +[](gpointer d) { delete static_cast<std::weak_ptr<Pagina>*>(d); });
  gtk_box_pack_start(GTK_BOX(conteudo), p->progresso, FALSE, FALSE, 0);

  p->faixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(p->faixa, "atendimento-aviso-parcial");
  estilizar(p->faixa, "box { background-color: alpha(@theme_selected_bg_color, 0.12); border-radius: 10px; padding: 8px; }");
  gtk_box_pack_start(GTK_BOX(p->faixa), gtk_image_new_from_icon_name("dialog-information-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  p->faixaTexto = rotulo("");
  gtk_widget_set_name(p->faixaTexto, "atendimento-aviso-parcial-texto");
  gtk_box_pack_start(GTK_BOX(p->faixa), p->faixaTexto, TRUE, TRUE, 0);
  p->faixaTentar = botaoTentar(p, "atendimento-aviso-parcial-tentar");
  gtk_box_pack_end(GTK_BOX(p->faixa), p->faixaTentar, FALSE, FALSE, 0);
  gtk_widget_show_all(p->faixa);
  gtk_widget_set_no_show_all(p->faixa, TRUE);
  gtk_box_pack_start(GTK_BOX(conteudo), p->faixa, FALSE, FALSE, 0);

  p->abas = gtk_notebook_new();
  gtk_widget_set_name(p->abas, "atendimento-abas");
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(p->abas), TRUE);
  gtk_box_pack_start(GTK_BOX(conteudo), p->abas, TRUE, TRUE, 0);
  p->respostas = aba(p, "respostas", "Respostas prontas");
  p->macros = aba(p, "macros", "Macros");
  p->etiquetas = aba(p, "etiquetas", "Etiquetas");
  p->distribuicao = aba(p, "distribuicao", "Distribuição e SLA");
  p->relatorioLugar = aba(p, "relatorios", "Relatórios");
  GtkWidget* ajuda = aba(p, "ajuda", "Central de ajuda");
  p->ajudaLugar = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(ajuda), p->ajudaLugar, FALSE, FALSE, 0);
  p->buscaDeArtigos = gtk_search_entry_new();
  gtk_widget_set_name(p->buscaDeArtigos, "atendimento-busca-artigos");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->buscaDeArtigos), p->a("Buscar artigos").c_str());
  atk_object_set_name(gtk_widget_get_accessible(p->buscaDeArtigos), p->a("Buscar artigos").c_str());
  g_signal_connect_data(p->buscaDeArtigos, "changed", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                          auto dono = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
                          if (dono && dono->retrato())
                            _lista(dono, dono->artigos, "artigos", "Novo artigo", dono->retrato()->artigos.json());
                        }),
                        new std::weak_ptr<Pagina>(p),
                        +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); }, GConnectFlags(0));
  gtk_box_pack_start(GTK_BOX(ajuda), p->buscaDeArtigos, FALSE, FALSE, 0);
  p->artigos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(ajuda), p->artigos, FALSE, FALSE, 0);
  if (p->comCampanhas()) p->campanhas = aba(p, "campanhas", "Campanhas");
  gtk_stack_add_named(GTK_STACK(p->corpo), conteudo, "abas");

  // F5 and Ctrl+R refresh, as on the inbox's other pages.
  g_signal_connect(raiz, "key-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventKey* e, gpointer) -> gboolean {
                     const bool ctrlR = (e->state & GDK_CONTROL_MASK) && (e->keyval == GDK_KEY_r || e->keyval == GDK_KEY_R);
                     if (e->keyval != GDK_KEY_F5 && !ctrlR) return FALSE;
                     if (auto* d = static_cast<Dono*>(g_object_get_data(G_OBJECT(w), "atendimento-page"))) _carregar(*d);
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     auto* d = static_cast<Dono*>(g_object_get_data(G_OBJECT(w), "atendimento-page"));
                     if (!d) return;
                     Pagina& p = **d;
                     p.raiz = nullptr;
                     if (!p.cliente) return;
                     if (p.ouvinte) p.cliente->removerOuvinte(std::exchange(p.ouvinte, 0));
                     // Its later answers fail and its snapshot is forgotten.
                     p.cliente->dispose();
                   }),
                   nullptr);
  p->ouvinte = p->cliente->adicionarOuvinte([fraca = std::weak_ptr<Pagina>(p)] {
    if (auto dono = fraca.lock()) _mudou(dono);
  });
  gtk_widget_show_all(raiz);
  _mudou(p);
  _carregar(p);
  return raiz;
}

void abrirAtendimento(GtkWidget* contexto, const ContaMensageiro& conta) {
  Navegador* n = contexto ? navegadorDe(contexto) : Navegador::raiz();
  if (!n) return;
  abrirTela("atendimento-" + conta.id(), [conta] { return AtendimentoPage(conta); }, *n, std::nullopt);
}

GtkWidget* BotaoAtendimento() {
  GtkWidget* b = gtk_menu_button_new();
  gtk_widget_set_name(b, "mensagens-atendimento");
  gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name("help-faq-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  const std::string dica = textoAtendimento("Atendimento", Idioma::atual());
  gtk_widget_set_tooltip_text(b, dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(b), dica.c_str());
  GtkWidget* pop = gtk_popover_new(b);
  gtk_widget_set_name(pop, "mensagens-atendimento-menu");
  gtk_menu_button_set_popover(GTK_MENU_BUTTON(b), pop);
  // The list follows the inbox accounts connected when it opens.
  g_signal_connect(b, "toggled", G_CALLBACK(+[](GtkToggleButton* botao, gpointer) {
                     if (!gtk_toggle_button_get_active(botao)) return;
                     GtkWidget* pop = GTK_WIDGET(gtk_menu_button_get_popover(GTK_MENU_BUTTON(botao)));
                     gtk::esvaziar(pop);
                     GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
                     gtk_container_set_border_width(GTK_CONTAINER(coluna), 6);
                     for (const auto& c : MensagensEstado::instance().contas()) {
                       const std::string id = c.id();
                       GtkWidget* item = gtk::botaoDeLinha(("mensagens-atendimento-caixa-" + id).c_str(), "mail-inbox-symbolic",
                                                           atendimento_page::rotuloDaCaixa(c));
                       gtk::aoClicar(item, [id, pop] {
                         gtk_popover_popdown(GTK_POPOVER(pop));
                         // An inbox that left since the menu opened is not opened.
                         if (const ContaMensageiro* conta = MensagensEstado::instance().contaMensageiro(id))
                           abrirAtendimento(gtk_popover_get_relative_to(GTK_POPOVER(pop)), *conta);
                       });
                       gtk_box_pack_start(GTK_BOX(coluna), item, FALSE, FALSE, 0);
                     }
                     gtk_container_add(GTK_CONTAINER(pop), coluna);
                     gtk_widget_show_all(coluna);
                   }),
                   nullptr);
  // Shown while at least one inbox is connected.
  gtk_widget_set_no_show_all(b, TRUE);
  gtk_widget_set_visible(b, MensagensEstado::instance().visivel());
  auto* ouvinte = new base::Ouvivel::Id(MensagensEstado::instance().adicionarOuvinte([b] {
    gtk_widget_set_visible(b, MensagensEstado::instance().visivel());
  }));
  g_signal_connect_data(b, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                          auto* id = static_cast<base::Ouvivel::Id*>(d);
                          if (*id) MensagensEstado::instance().removerOuvinte(std::exchange(*id, 0));
                        }),
                        ouvinte, +[](gpointer d, GClosure*) { delete static_cast<base::Ouvivel::Id*>(d); },
                        GConnectFlags(0));
  return b;
}

} // namespace zerezi
