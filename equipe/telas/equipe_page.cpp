#include "equipe/telas/equipe_page.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "base/texto.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/abas_da_equipe.hpp"
#include "equipe/telas/criar_equipe.hpp"
#include "equipe/telas/equipe_page_privado.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "equipe/telas/salas_da_equipe.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace equipe_page_detalhe {

bool naTela(const Pagina& p) { return p.viva && p.raiz && gtk_widget_get_mapped(p.raiz); }

GtkWidget* rotulo(const std::string& texto, const std::string& css, const char* nome) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  if (!css.empty()) estilizar(l, "label { " + css + " }");
  return l;
}

std::string contagemDeMembros(std::int64_t n) {
  return std::to_string(n) + " " + (n == 1 ? t("membro") : t("membros"));
}

int larguraDaJanela(GtkWidget* w) {
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  if (GTK_IS_WINDOW(topo)) {
    int l = 0, a = 0;
    gtk_window_get_size(GTK_WINDOW(topo), &l, &a);
    if (l > 0) return l;
  }
  return gtk_widget_get_allocated_width(w);
}

void desenhar(const PaginaPtr& p);
void agendarDesenho(const PaginaPtr& p);
base::Tarefa<void> abrirConvite(PaginaPtr p, std::string token);

// ---- flows ----

base::Tarefa<void> novaEquipe(PaginaPtr p) {
  auto assistente = abrirCriarEquipe(p->raiz);
  co_await std::move(assistente);
}

base::Tarefa<void> entrarComLink(PaginaPtr p) {
  const auto conta = EquipeApi::guarda().capturar();
  PedidoDeTextoDaEquipe pedido;
  pedido.nome = "equipe-entrar-com-convite";
  pedido.titulo = t("Entrar com convite");
  pedido.dica = t("Cole o link do convite");
  pedido.chaveDoCampo = "equipe-campo-convite";
  pedido.confirmar = t("Continuar");
  pedido.chaveDoConfirmar = "equipe-continuar-convite";
  auto dialogo = pedirTextoDaEquipe(std::move(pedido));
  auto texto = co_await std::move(dialogo);
  if (!texto || !EquipeApi::guarda().atual(conta) || !naTela(*p)) co_return;
  // The whole text is the token: the service reads a pasted link itself.
  std::string token = base::aparar(*texto);
  if (token.empty()) co_return;
  auto fluxo = abrirConvite(p, std::move(token));
  co_await std::move(fluxo);
}

// "Convite para a equipe": true when the person chose to join.
base::Tarefa<bool> perguntarDoConvite(const json& convite) {
  GtkWidget* d = dialogos::novoDialogoComTitulo(t("Convite para a equipe"));
  if (!d) co_return false;
  gtk_widget_set_name(d, "equipe-convite-dialogo");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  const std::string texto = textoDe(convite, "convidado_por") + " " + t("convidou você para a equipe") + " \"" +
                            textoDe(convite, "equipe_nome") + "\".";
  GtkWidget* l = rotulo(texto, "", "equipe-convite-texto");
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 48);
  gtk_box_pack_start(GTK_BOX(area), l, FALSE, FALSE, 0);
  GtkWidget* nao = gtk_dialog_add_button(GTK_DIALOG(d), t("Agora não"), GTK_RESPONSE_CANCEL);
  nomear(nao, "equipe-convite-agora-nao", t("Agora não"));
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(d), t("Entrar na equipe"), GTK_RESPONSE_OK);
  nomear(sim, "equipe-aceitar-convite", t("Entrar na equipe"));
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(sim);
  dialogos::AguardaResposta espera(d, std::nullopt);
  co_return co_await espera == GTK_RESPONSE_OK;
}

base::Tarefa<void> abrirConvite(PaginaPtr p, std::string token) {
  const auto conta = EquipeApi::guarda().capturar();
  auto seguir = [&] { return EquipeApi::guarda().atual(conta) && naTela(*p); };
  try {
    auto leitura = EquipeApi::pedir("GET", "/convite", nullptr, Consulta{{"token", token}});
    const json convite = co_await std::move(leitura);
    if (!seguir()) co_return;
    auto pergunta = perguntarDoConvite(convite);
    const bool entrar = co_await std::move(pergunta);
    if (!entrar || !seguir()) co_return;
    auto aceite = EquipeApi::pedir("POST", "/convite/aceitar", json{{"token", token}});
    const json resposta = co_await std::move(aceite);
    auto recarga = EquipeEstado::instance().carregar();
    co_await std::move(recarga);
    if (!EquipeApi::guarda().atual(conta)) co_return;
    auto escolha = EquipeEstado::instance().escolher(textoDe(resposta, "equipe_id"));
    co_await std::move(escolha);
    if (seguir()) avisarEquipe(p->raiz, t("Você entrou na equipe."));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (naTela(*p)) avisarEquipe(p->raiz, textoDoErroDaEquipe(std::current_exception()));
  }
}

base::Tarefa<void> responderConvite(PaginaPtr p, ConviteEquipe convite, bool aceitar) {
  const auto conta = EquipeApi::guarda().capturar();
  try {
    auto pedido =
        EquipeApi::pedir("POST", aceitar ? "/convite/aceitar" : "/convite/recusar", json{{"token", convite.token}});
    const json resposta = co_await std::move(pedido);
    auto recarga = EquipeEstado::instance().carregar();
    co_await std::move(recarga);
    if (!aceitar || !EquipeApi::guarda().atual(conta)) co_return;
    auto escolha = EquipeEstado::instance().escolher(textoDe(resposta, "equipe_id"));
    co_await std::move(escolha);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (naTela(*p)) avisarEquipe(p->raiz, textoDoErroDaEquipe(std::current_exception()));
  }
}

GtkWidget* cartoesDeConvite(const PaginaPtr& p) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(coluna, "equipe-convites");
  std::weak_ptr<Pagina> fraca = p;
  for (const auto& c : EquipeEstado::instance().convites()) {
    GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    const std::string titulo = std::string(t("Convite")) + ": " + c.equipeNome;
    nomear(cartao, "equipe-convite-" + c.id, titulo);
    estilizar(cartao, "box { padding: 12px 14px; border-radius: 12px; "
                      "background: alpha(@theme_selected_bg_color, 0.08); }");
    GtkWidget* icone = gtk_image_new_from_icon_name("mail-unread-symbolic", GTK_ICON_SIZE_DND);
    gtk_box_pack_start(GTK_BOX(cartao), icone, FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
    GtkWidget* t1 = rotulo(titulo, "font-weight: 700;");
    gtk_label_set_ellipsize(GTK_LABEL(t1), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
    gtk_box_pack_start(
        GTK_BOX(textos),
        rotulo(std::string(t("De")) + " " + c.convidadoPor, "font-size: 12px; color: alpha(@theme_fg_color, 0.65);"),
        FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cartao), textos, TRUE, TRUE, 0);
    auto botao = [&](const std::string& texto, const std::string& chave, bool aceitar) {
      GtkWidget* b = gtk_button_new_with_label(texto.c_str());
      nomear(b, chave, texto);
      gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
      if (aceitar) gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
      ConviteEquipe convite = c;
      gtk::aoClicar(b, [fraca, convite, aceitar] {
        if (auto pg = fraca.lock(); pg && pg->viva)
          base::disparar(responderConvite(pg, convite, aceitar), "responder ao convite da equipe");
      });
      gtk_box_pack_start(GTK_BOX(cartao), b, FALSE, FALSE, 0);
    };
    botao(t("Recusar"), "equipe-convite-recusar-" + c.id, false);
    botao(t("Aceitar"), "equipe-convite-aceitar-" + c.id, true);
    gtk_box_pack_start(GTK_BOX(coluna), cartao, FALSE, FALSE, 0);
  }
  return coluna;
}

GtkWidget* paginaSimples(GtkWidget* corpo) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* topo = conta_extra::cabecalho(t("Configurações da equipe"), false);
  gtk_widget_set_margin_start(topo, 12);
  gtk_widget_set_margin_end(topo, 12);
  gtk_widget_set_margin_top(topo, 8);
  gtk_widget_set_margin_bottom(topo, 8);
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), corpo, TRUE, TRUE, 0);
  return caixa;
}

GtkWidget* telaCarregando() {
  GtkWidget* s = gtk_spinner_new();
  nomear(s, "equipe-carregando", t("Carregando"));
  gtk_spinner_start(GTK_SPINNER(s));
  gtk_widget_set_halign(s, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(s, 32, 32);
  return paginaSimples(s);
}

GtkWidget* telaSemEquipe(const PaginaPtr& p) {
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 14);
  gtk_widget_set_name(coluna, "equipe-intro");
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 24);
  gtk_box_pack_start(GTK_BOX(coluna), cartoesDeConvite(p), FALSE, FALSE, 0);
  GtkWidget* icone = gtk_image_new_from_icon_name("system-users-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 56);
  estilizar(icone, "image { color: @theme_selected_bg_color; }");
  gtk_widget_set_margin_top(icone, 24);
  gtk_box_pack_start(GTK_BOX(coluna), icone, FALSE, FALSE, 0);
  auto centrado = [&](const std::string& texto, const std::string& css) {
    GtkWidget* l = rotulo(texto, css);
    gtk_label_set_xalign(GTK_LABEL(l), 0.5);
    gtk_label_set_justify(GTK_LABEL(l), GTK_JUSTIFY_CENTER);
    gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 56);
    gtk_box_pack_start(GTK_BOX(coluna), l, FALSE, FALSE, 0);
  };
  centrado(t("Trabalhe com a sua equipe no mesmo chat"), "font-size: 20px; font-weight: 700;");
  centrado(t("Compartilhe uma conversa de IA e todos acompanham ao vivo, "
             "mandam pedidos numa fila e a IA responde um de cada vez. "
             "Também tem canais, conversas diretas, tarefas e a memória da "
             "equipe."),
           "color: alpha(@theme_fg_color, 0.7);");
  std::weak_ptr<Pagina> fraca = p;
  GtkWidget* criar = gtk_button_new_with_label(t("Criar equipe"));
  gtk_button_set_image(GTK_BUTTON(criar), gtk_image_new_from_icon_name("list-add-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(criar), TRUE);
  nomear(criar, "equipe-nova", t("Criar equipe"));
  gtk_style_context_add_class(gtk_widget_get_style_context(criar), "suggested-action");
  gtk_widget_set_halign(criar, GTK_ALIGN_CENTER);
  gtk::aoClicar(criar, [fraca] {
    if (auto pg = fraca.lock(); pg && pg->viva) base::disparar(novaEquipe(pg), "criar uma equipe");
  });
  gtk_box_pack_start(GTK_BOX(coluna), criar, FALSE, FALSE, 0);
  GtkWidget* link = gtk_button_new_with_label(t("Tenho um convite"));
  nomear(link, "equipe-tenho-convite", t("Tenho um convite"));
  gtk_button_set_relief(GTK_BUTTON(link), GTK_RELIEF_NONE);
  gtk_widget_set_halign(link, GTK_ALIGN_CENTER);
  gtk::aoClicar(link, [fraca] {
    if (auto pg = fraca.lock(); pg && pg->viva) base::disparar(entrarComLink(pg), "entrar numa equipe com convite");
  });
  gtk_box_pack_start(GTK_BOX(coluna), link, FALSE, FALSE, 0);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  return paginaSimples(rolagem);
}

GtkWidget* conteudoDaAba(std::size_t i, const ResumoEquipe& e) {
  const std::string id = e.id;
  GtkWidget* w = nullptr;
  switch (i) {
  case 0: w = AbaTarefasDaEquipe(e); break;
  case 1: w = AbaMemoriaDaEquipe(e); break;
  case 2:
    w = AbaMembrosDaEquipe(e, [id](GtkWidget* contexto, std::string userId) {
      base::disparar(conversaDiretaNaEquipe(contexto, id, std::move(userId)), "abrir a conversa direta");
    });
    break;
  case 3: w = AbaUsoDaEquipe(e); break;
  case 4: w = AbaRegistroDaEquipe(e); break;
  default: w = AbaAjustesDaEquipe(e); break;
  }
  if (i < 2) return w;
  // The tab keeps its own name; its frame carries the tab's key.
  GtkWidget* moldura = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(moldura, (std::string(kAbas[i].chave) + "-" + id).c_str());
  gtk_box_pack_start(GTK_BOX(moldura), w, TRUE, TRUE, 0);
  return moldura;
}

GtkWidget* telaDaEquipe(const PaginaPtr& p, const ResumoEquipe& e) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, ("equipe-abas-" + e.id).c_str());
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_size_request(topo, -1, 72);
  gtk_widget_set_margin_start(topo, 12);
  gtk_widget_set_margin_end(topo, 12);
  GtkWidget* voltar = gtk::botaoDeIcone("go-previous-symbolic", "pagina-voltar", t("Voltar"));
  gtk_widget_set_valign(voltar, GTK_ALIGN_CENTER);
  gtk::aoClicar(voltar, [voltar] {
    if (Navegador* n = navegadorDe(voltar)) n->desempilhar();
  });
  gtk_box_pack_start(GTK_BOX(topo), voltar, FALSE, FALSE, 0);
  p->lugarDoCabecalho = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(p->lugarDoCabecalho), cabecalhoDaEquipe(p, e), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(topo), p->lugarDoCabecalho, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);

  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(barra, "equipe-barra-de-abas");
  gtk_widget_set_margin_start(barra, 12);
  p->botoesDasAbas.clear();
  std::weak_ptr<Pagina> fraca = p;
  for (std::size_t i = 0; i < kAbas.size(); ++i) {
    GtkWidget* b = gtk_toggle_button_new();
    const std::string texto = t(kAbas[i].rotulo);
    nomear(b, std::string("equipe-guia-") + kAbas[i].chave, texto);
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_size_request(b, -1, 40);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* img = gtk_image_new_from_icon_name(kAbas[i].icone, GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(img), 17);
    gtk_box_pack_start(GTK_BOX(linha), img, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), rotulo(texto, "font-size: 13.5px; font-weight: 600;"), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(b), linha);
    g_signal_connect_data(
        b, "toggled", G_CALLBACK(+[](GtkToggleButton*, gpointer d) {
          auto* par = static_cast<AlvoDaAba*>(d);
          auto pg = par->first.lock();
          if (!pg || !pg->viva || pg->mudandoDeAba) return;
          mostrarAba(*pg, par->second);
        }),
        new AlvoDaAba(fraca, i), +[](gpointer d, GClosure*) { delete static_cast<AlvoDaAba*>(d); }, GConnectFlags(0));
    p->botoesDasAbas.push_back(b);
    gtk_box_pack_start(GTK_BOX(barra), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), equipe_page_privado::rolagemNatural(barra, GTK_ORIENTATION_HORIZONTAL), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  p->lugarDosConvites = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_margin_start(p->lugarDosConvites, 16);
  gtk_widget_set_margin_end(p->lugarDosConvites, 16);
  gtk_box_pack_start(GTK_BOX(p->lugarDosConvites), cartoesDeConvite(p), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), p->lugarDosConvites, FALSE, FALSE, 0);

  p->pilha = gtk_stack_new();
  gtk_widget_set_name(p->pilha, "equipe-conteudo-das-abas");
  for (std::size_t i = 0; i < kAbas.size(); ++i)
    gtk_stack_add_named(GTK_STACK(p->pilha), conteudoDaAba(i, e), kAbas[i].chave);
  gtk_box_pack_start(GTK_BOX(caixa), p->pilha, TRUE, TRUE, 0);
  return caixa;
}

// What was drawn goes before the new screen is built over the page's fields.
void limpar(const PaginaPtr& p) {
  p->lugarDoCabecalho = nullptr;
  p->lugarDosConvites = nullptr;
  p->pilha = nullptr;
  p->botoesDasAbas.clear();
  gtk::esvaziar(p->raiz);
}

void mostrarTela(const PaginaPtr& p, GtkWidget* tela) {
  gtk_box_pack_start(GTK_BOX(p->raiz), tela, TRUE, TRUE, 0);
  gtk_widget_show_all(p->raiz);
}

void desenhar(const PaginaPtr& p) {
  if (!p->viva) return;
  if (p->carregando) {
    if (p->mostrada == "carregando") return;
    p->mostrada = "carregando";
    limpar(p);
    mostrarTela(p, telaCarregando());
    return;
  }
  const ResumoEquipe* ativa = EquipeEstado::instance().ativa();
  if (!ativa) {
    p->mostrada = "intro";
    limpar(p);
    mostrarTela(p, telaSemEquipe(p));
    return;
  }
  const ResumoEquipe equipe = *ativa;
  if (p->mostrada != equipe.id || !p->pilha) {
    // Another team: its tabs afresh, on "Membros".
    p->mostrada = equipe.id;
    limpar(p);
    mostrarTela(p, telaDaEquipe(p, equipe));
    mostrarAba(*p, kAbaInicial);
    return;
  }
  gtk::esvaziar(p->lugarDoCabecalho);
  gtk_box_pack_start(GTK_BOX(p->lugarDoCabecalho), cabecalhoDaEquipe(p, equipe), TRUE, TRUE, 0);
  gtk::esvaziar(p->lugarDosConvites);
  gtk_box_pack_start(GTK_BOX(p->lugarDosConvites), cartoesDeConvite(p), FALSE, FALSE, 0);
  gtk_widget_show_all(p->lugarDoCabecalho);
  gtk_widget_show_all(p->lugarDosConvites);
}

// Changes come in bursts and may come from a control of the page itself:
// one drawing per turn of the loop.
void agendarDesenho(const PaginaPtr& p) {
  if (p->desenhoPendente || !p->viva) return;
  p->desenhoPendente = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        auto* fraca = static_cast<std::weak_ptr<Pagina>*>(d);
        if (auto pg = fraca->lock()) {
          pg->desenhoPendente = 0;
          desenhar(pg);
        }
        return G_SOURCE_REMOVE;
      },
      new std::weak_ptr<Pagina>(p), +[](gpointer d) { delete static_cast<std::weak_ptr<Pagina>*>(d); });
}

void larguraMudou(const PaginaPtr& p) {
  const bool estreita = larguraDaJanela(p->raiz) < kLarguraEstreita;
  if (estreita == p->estreita) return;
  p->estreita = estreita;
  if (p->lugarDoCabecalho) agendarDesenho(p);
}

base::Tarefa<void> abrirPagina(PaginaPtr p) {
  auto& estado = EquipeEstado::instance();
  if (!estado.ligado()) estado.ligar();
  auto carga = estado.carregar();
  co_await std::move(carga);
  if (!p->equipeId.empty() && p->viva) {
    auto escolha = estado.escolher(p->equipeId);
    co_await std::move(escolha);
  }
  if (!p->viva) co_return;
  p->carregando = false;
  desenhar(p);
  if (!p->convite.empty() && naTela(*p)) {
    auto convite = abrirConvite(p, p->convite);
    co_await std::move(convite);
  }
}

void terminar(Pagina& p) {
  if (!p.viva) return;
  p.viva = false;
  if (p.desenhoPendente) g_source_remove(std::exchange(p.desenhoPendente, 0));
  if (p.ouvinteDoEstado) EquipeEstado::instance().removerOuvinte(std::exchange(p.ouvinteDoEstado, 0));
  if (p.ouvinteDaCaixa) CaixaDaEquipe::instance().removerOuvinte(std::exchange(p.ouvinteDaCaixa, 0));
}

} // namespace equipe_page_detalhe

GtkWidget* ConfiguracoesDaEquipePage(std::string equipeId, std::string convite) {
  using namespace equipe_page_detalhe;
  auto p = std::make_shared<Pagina>();
  p->equipeId = std::move(equipeId);
  p->convite = std::move(convite);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  nomear(p->raiz, "equipe-page", t("Configurações da equipe"));
  std::weak_ptr<Pagina> fraca = p;
  p->ouvinteDoEstado = EquipeEstado::instance().adicionarOuvinte([fraca] {
    if (auto pg = fraca.lock()) agendarDesenho(pg);
  });
  p->ouvinteDaCaixa = CaixaDaEquipe::instance().adicionarOuvinte([fraca] {
    if (auto pg = fraca.lock(); pg && pg->lugarDoCabecalho) agendarDesenho(pg);
  });
  g_signal_connect_data(
      p->raiz, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer d) {
        if (auto pg = static_cast<std::weak_ptr<Pagina>*>(d)->lock()) larguraMudou(pg);
      }),
      new std::weak_ptr<Pagina>(p), +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags(0));
  g_signal_connect_data(
      p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        if (auto pg = static_cast<std::weak_ptr<Pagina>*>(d)->lock()) terminar(*pg);
      }),
      new std::weak_ptr<Pagina>(p), +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags(0));
  // The widget owns the page's state; flows hold it while they wait.
  g_object_set_data_full(
      G_OBJECT(p->raiz), "zerezi-equipe-page", new PaginaPtr(p), +[](gpointer d) {
        auto* pg = static_cast<PaginaPtr*>(d);
        terminar(**pg);
        delete pg;
      });
  desenhar(p);
  base::disparar(abrirPagina(p), "abrir a página da equipe");
  return p->raiz;
}

void abrirConfiguracoesDaEquipe(std::string equipeId, std::string convite) {
  if (Navegador* n = Navegador::raiz()) n->empilhar(ConfiguracoesDaEquipePage(std::move(equipeId), std::move(convite)));
}

void abrirEquipePage(AppState& estado, std::string equipe, std::string sala, std::string convite) {
  OpcoesMensagensPage o;
  o.equipeId = std::move(equipe);
  o.salaId = std::move(sala);
  o.convite = std::move(convite);
  abrirMensagens(estado, std::move(o));
}

base::Tarefa<void> conversaDiretaNaEquipe(GtkWidget* contexto, std::string equipeId, std::string userId) {
  using equipe_page_detalhe::json;
  gtk::WidgetVivo vivo(contexto);
  const auto conta = EquipeApi::guarda().capturar();
  try {
    auto pedido =
        EquipeApi::pedir("POST", caminhoCodificado({equipeId, "salas"}), json{{"tipo", "direta"}, {"com", userId}});
    const json resposta = co_await std::move(pedido);
    if (!EquipeApi::guarda().atual(conta) || !vivo.naTela()) co_return;
    const std::string id = equipe_page_detalhe::textoDe(resposta, "id");
    if (id.empty()) co_return;
    auto abrir = abrirSalaDaEquipe(contexto, id, std::move(equipeId));
    co_await std::move(abrir);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (vivo.naTela()) avisarEquipe(contexto, textoDoErroDaEquipe(std::current_exception()));
  }
}

} // namespace zerezi
