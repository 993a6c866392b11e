#include "ui/moldura/lateral/barra_lateral.hpp"

#include <gtk/gtk.h>

#include <optional>
#include <variant>

#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/lateral/estado_da_lateral.hpp"
#include "core/area_trabalho/area_trabalho.hpp"
#include "core/projetos/projeto_daqui.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "textos/idioma.hpp"
#include "ui/moldura/lateral/itens_da_lateral.hpp"
#include "ui/moldura/lateral/rotulo_do_grupo.hpp"
#include "ui/tela_no_layout/telas_no_layout.hpp"

// How each kind of item of the sidebar's list is drawn.
namespace zerezi {

namespace {

const char* nomeDoStatus(lateral::StatusNaLista s) {
  switch (s) {
  case lateral::StatusNaLista::rodando: return "rodando";
  case lateral::StatusNaLista::concluido: return "concluido";
  case lateral::StatusNaLista::atencao: return "atencao";
  case lateral::StatusNaLista::falhou: return "falhou";
  case lateral::StatusNaLista::nenhum: break;
  }
  return "";
}

GtkWidget* linhaSimples(const std::string& texto, const char* nome) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_widget_set_name(l, nome);
  gtk_widget_set_halign(l, GTK_ALIGN_START);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_widget_set_margin_start(l, 8);
  gtk_widget_set_margin_end(l, 8);
  gtk_widget_set_margin_top(l, 10);
  gtk_widget_set_margin_bottom(l, 5);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

GtkWidget* botaoCarregarMais() {
  GtkWidget* bt = gtk_button_new_with_label((std::string(t("Carregar mais")) + " 50").c_str());
  gtk_button_set_image(GTK_BUTTON(bt), gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU));
  gtk_button_set_relief(GTK_BUTTON(bt), GTK_RELIEF_NONE);
  gtk_widget_set_can_focus(bt, FALSE);
  gtk_widget_set_halign(bt, GTK_ALIGN_CENTER);
  // The row's activation loads; the button only draws.
  g_signal_connect(bt, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer) {
                     g_signal_emit_by_name(gtk_widget_get_ancestor(GTK_WIDGET(b), GTK_TYPE_LIST_BOX), "row-activated",
                                           gtk_widget_get_ancestor(GTK_WIDGET(b), GTK_TYPE_LIST_BOX_ROW));
                   }),
                   nullptr);
  return bt;
}

GtkWidget* inicioDosChats(std::int64_t soltas) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_margin_start(c, 10);
  gtk_widget_set_margin_end(c, 10);
  gtk_widget_set_margin_top(c, 8);
  GtkWidget* r = gtk_label_new(t("Chats"));
  gtk_style_context_add_class(gtk_widget_get_style_context(r), "lateral-negrito");
  gtk_box_pack_start(GTK_BOX(c), r, FALSE, FALSE, 0);
  if (soltas > 0) {
    GtkWidget* n = gtk_label_new(std::to_string(soltas).c_str());
    gtk_widget_set_name(n, "soltas");
    gtk_style_context_add_class(gtk_widget_get_style_context(n), "dim-label");
    gtk_box_pack_start(GTK_BOX(c), n, FALSE, FALSE, 0);
  }
  GtkWidget* sep = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_valign(sep, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(c), sep, TRUE, TRUE, 0);
  return c;
}

GtkWidget* cabecalhoDosArquivados(const std::string& texto, bool recolhido, GtkWidget* linha) {
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_margin_start(c, 8);
  gtk_widget_set_margin_top(c, 8);
  gtk_box_pack_start(GTK_BOX(c), gtk_image_new_from_icon_name(recolhido ? "pan-end-symbolic" : "pan-down-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), gtk_image_new_from_icon_name("folder-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(c), gtk_label_new(texto.c_str()), FALSE, FALSE, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(c), "dim-label");
  AtkObject* acc = gtk_widget_get_accessible(linha);
  atk_object_set_name(acc, texto.c_str());
  atk_object_set_role(acc, ATK_ROLE_PUSH_BUTTON);
  g_object_set_data(G_OBJECT(linha), "zerezi-expandida", GINT_TO_POINTER(!recolhido));
  return c;
}

} // namespace

void BarraLateral::desenhar(GtkWidget* linha, std::size_t i) {
  const auto& itens = *itens_;
  std::string assinatura;
  std::function<GtkWidget*()> fazer;
  // A conversation row or a group header drawn over the widgets it already has.
  std::optional<DesenhoDaConversa> conversa;
  std::optional<DesenhoDoCabecalho> cabecalho;
  // A plain label row ("mais", a date group) drawn over its label.
  std::string rotuloSimples, nomeDoRotulo;
  const bool agrupada = listaDeConversas(estado_).agrupamento != Agrupamento::nenhum;
  if (i >= itens.size()) {
    assinatura = "mais";
    fazer = botaoCarregarMais;
  } else if (const auto* lc = std::get_if<LinhaDeConversa>(&itens[i])) {
    const Conversation& c = lc->conversa;
    DesenhoDaConversa d;
    d.id = c.id();
    d.titulo = tituloDaConversa(c.title);
    d.quando = lateral::quando(c.updatedAt, NucleoDoEstado::nowMs());
    d.fixada = c.pinned;
    d.origem = c.origem.empty() ? "" : (c.origem == "Agentes encontrados" ? t(c.origem) : c.origem);
    d.recuada = agrupada;
    const auto& mosaico = AreaTrabalho::instance().mosaico();
    d.selecionada = (!TelasNoLayout::emUso() && nucleo(estado_).current && nucleo(estado_).current->id() == c.id()) ||
                    std::find(mosaico.begin(), mosaico.end(), c.id()) != mosaico.end();
    d.remota = lateral::tipoDaConversaNaLista(c.projeto, remotos_) == lateral::kAbaRemoto;
    d.compartilhada = operacoesDaBiblioteca(estado_).ehCompartilhada(c.id());
    const auto status = modelo_->statusDe(c.id());
    lateral::SinaisDaLinha s;
    s.statusAtivo = status != lateral::StatusNaLista::nenhum;
    s.modoZu = c.zu;
    s.codigo = c.codigo && !c.zu;
    s.comMcp = !c.zu && !motorDeTurnos(estado_).mcpsSelecionadosDe(&c).empty();
    s.remota = d.remota;
    s.soNesteAparelho = sincronizacaoDaConta(estado_).conta.has_value() && !c.remoteId;
    d.marca = lateral::nomeDaMarca(lateral::marcaDaEsquerda(s));
    d.status = nomeDoStatus(status);
    assinatura = d.assinatura();
    fazer = [d, this] { return conteudoDaConversa(d, acoes_.get()); };
    conversa = std::move(d);
  } else if (const auto* g = std::get_if<CabecalhoDeGrupo>(&itens[i])) {
    if (g->chave != "fixadas" && !g->chave.starts_with("p:")) {
      // Date groups of an ungrouped start keep a plain heading.
      std::string texto = rotuloDoGrupo(g->chave) + "  ·  " + std::to_string(g->quantidade);
      assinatura = "g\n" + texto;
      fazer = [texto] { return linhaSimples(texto, "rotulo-do-grupo"); };
      rotuloSimples = texto;
      nomeDoRotulo = "rotulo-do-grupo";
    } else {
      DesenhoDoCabecalho d;
      d.chave = g->chave;
      d.titulo = rotuloDoGrupo(g->chave);
      d.fixadas = g->chave == "fixadas";
      d.ehPasta = lateral::grupoEhPasta(g->chave);
      d.recolhido = g->recolhido;
      d.quantidade = g->quantidade;
      if (d.ehPasta) {
        const std::string nome = g->chave.substr(2);
        if (auto it = listaDeConversas(estado_).contagemPorProjeto.find(nome);
            it != listaDeConversas(estado_).contagemPorProjeto.end())
          d.quantidade = it->second;
        const auto resumo = modelo_->resumoDe(nome);
        d.rodando = resumo.rodando;
        d.status = nomeDoStatus(resumo.status);
        d.reconectando = modelo_->reconectando.count(nome) > 0;
        if (auto p = Projetos::instance().porNome(nome)) {
          d.pastaAusente = p->pastaEstado && p->pastaEstado->ausenteDesde;
          d.ssh = p->onde == OndeMora::ssh;
          d.naNuvem = p->hospedadoNaNuvem();
          const bool daqui = daquiMesmo(*p);
          d.soEmOutroAparelho = !d.ssh && !daqui;
          if (d.ssh) {
            d.aparelho = d.naNuvem ? "Nuvem" : p->dono.empty() || p->dono == Projetos::esteAparelho() ? "Este aparelho" : p->dono;
            if (d.naNuvem) {
              if (auto s = modelo_->sessoesDaNuvem.find(p->host); s != modelo_->sessoesDaNuvem.end()) d.conectado = s->second;
            } else if (modelo_->desteAparelho(*p)) {
              Terminal* term = Terminais::instance().terminalEm(p->host, p->usuario, p->porta);
              d.conectado = term && term->conectado();
              d.podeReconectar = !*d.conectado;
            }
          } else if (!daqui) {
            d.aparelho = p->dono;
          }
          if (d.pastaAusente) d.subtitulo = t("Pasta não encontrada");
        }
        if (d.subtitulo.empty() && projetosDasConversas(estado_).projetoRemovidoDaLista(nome))
          d.subtitulo = t("Arquivados");
      }
      assinatura = d.assinatura();
      fazer = [d, this] { return conteudoDoCabecalho(d, acoes_.get()); };
      cabecalho = std::move(d);
    }
  } else if (std::holds_alternative<lateral::InicioDosChats>(itens[i])) {
    const std::int64_t soltas = listaDeConversas(estado_).soltasNaLista;
    assinatura = "inicio:" + std::to_string(soltas);
    fazer = [soltas] { return inicioDosChats(soltas); };
  } else if (std::holds_alternative<lateral::FimDasFixadas>(itens[i])) {
    assinatura = "fim";
    fazer = [] { return gtk_separator_new(GTK_ORIENTATION_HORIZONTAL); };
  } else if (const auto* m = std::get_if<lateral::MaisDaPasta>(&itens[i])) {
    const std::string texto = std::string(t("mais")) + " " + std::to_string(std::min<std::int64_t>(m->quantos, 20));
    assinatura = "mais:" + texto;
    rotuloSimples = texto;
    nomeDoRotulo = "rotulo-mais-da-pasta";
    fazer = [texto] {
      GtkWidget* l = linhaSimples(texto, "rotulo-mais-da-pasta");
      gtk_widget_set_margin_start(l, 24);
      gtk_widget_set_margin_top(l, 2);
      gtk_style_context_add_class(gtk_widget_get_style_context(l), "accent");
      return l;
    };
  } else if (const auto* sc = std::get_if<lateral::LinhaDeSalaCompartilhada>(&itens[i])) {
    DesenhoDaSalaCompartilhada d;
    d.id = sc->conversa.id();
    d.nome = sc->conversa.nome();
    d.equipe = sc->conversa.equipeNome();
    d.quando = lateral::quando(sc->conversa.atividade() * 1000, NucleoDoEstado::nowMs());
    assinatura = d.assinatura();
    fazer = [d, this] { return conteudoDaSalaCompartilhada(d, acoes_.get()); };
  } else {
    const auto& a = std::get<lateral::CabecalhoDosArquivados>(itens[i]);
    const bool recolhido = modelo_->arquivadosRecolhidos;
    const std::string texto = std::string(t("Arquivados")) + " (" + std::to_string(a.quantos) + ")";
    assinatura = "arq:" + texto + (recolhido ? "1" : "0");
    fazer = [texto, recolhido, linha] { return cabecalhoDosArquivados(texto, recolhido, linha); };
  }
  const char* antes = static_cast<const char*>(g_object_get_data(G_OBJECT(linha), "zerezi-assinatura"));
  if (antes && assinatura == antes) return;
  g_object_set_data_full(G_OBJECT(linha), "zerezi-assinatura", g_strdup(assinatura.c_str()), g_free);
  GtkWidget* velho = gtk_bin_get_child(GTK_BIN(linha));
  if (conversa && redesenharConversa(velho, *conversa)) return;
  if (cabecalho && redesenharCabecalho(velho, *cabecalho)) return;
  if (!nomeDoRotulo.empty() && velho && GTK_IS_LABEL(velho) && nomeDoRotulo == gtk_widget_get_name(velho)) {
    gtk_label_set_text(GTK_LABEL(velho), rotuloSimples.c_str());
    return;
  }
  if (velho) gtk_widget_destroy(velho);
  GtkWidget* novo = fazer();
  gtk_container_add(GTK_CONTAINER(linha), novo);
  gtk_widget_show_all(linha);
}

} // namespace zerezi
