#include "mensagens/telas/atendente_page.hpp"

#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "mensagens/telas/agente_editor_page.hpp"
#include "mensagens/telas/atendente_page_privado.hpp"
#include "mensagens/telas/editor_de_modo.hpp"
#include "mensagens/telas/linha_da_caixa.hpp"
#include "mensagens/telas/relatorio_do_atendente.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace atendente_page_detalhe {

using Json = nlohmann::ordered_json;
using namespace atendente_page;

constexpr int kLarguraDoMiolo = 860;

GtkWidget* rotulo(const std::string& texto, const char* css) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(l), PANGO_WRAP_WORD_CHAR);
  if (css) estilizar(l, css);
  return l;
}

GtkWidget* linhaDeCartao(const std::string& icone, const std::string& titulo, const std::string& subtitulo,
                         const char* sinal, const char* corDoIcone) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(linha), 4);
  GtkWidget* imagem = gtk_image_new_from_icon_name(icone.c_str(), GTK_ICON_SIZE_LARGE_TOOLBAR);
  if (corDoIcone) estilizar(imagem, std::string("image { color: ") + corDoIcone + "; }");
  gtk_widget_set_valign(imagem, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(linha), imagem, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* t1 = rotulo(titulo, "label { font-weight: 600; }");
  gtk_widget_set_name(t1, "cartao-titulo");
  gtk_box_pack_start(GTK_BOX(textos), t1, FALSE, FALSE, 0);
  if (!subtitulo.empty()) {
    GtkWidget* t2 = rotulo(subtitulo, "label { font-size: 12px; opacity: 0.75; }");
    gtk_widget_set_name(t2, "cartao-subtitulo");
    gtk_box_pack_start(GTK_BOX(textos), t2, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  if (sinal) {
    GtkWidget* s = gtk_image_new_from_icon_name(sinal, GTK_ICON_SIZE_MENU);
    gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
    gtk_box_pack_end(GTK_BOX(linha), s, FALSE, FALSE, 0);
  }
  return linha;
}

// A card that reacts to a tap, or one shown disabled when it may not.
GtkWidget* cartao(const std::string& nome, GtkWidget* conteudo, const std::string& acessivel, bool ativo) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome.c_str());
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  estilizar(b, "button { border-radius: 12px; padding: 6px 8px; background-color: alpha(@theme_fg_color, 0.05); }");
  gtk_container_add(GTK_CONTAINER(b), conteudo);
  gtk_widget_set_sensitive(b, ativo);
  atk_object_set_name(gtk_widget_get_accessible(b), acessivel.c_str());
  return b;
}

// ---- agents ----

base::Tarefa<void> abrirAgente(std::optional<ValorJson> agente) {
  if (Navegador* n = Navegador::raiz()) {
    auto editor = abrirAgenteEditorPage(*n, std::move(agente));
    co_await std::move(editor);
  }
  // Whatever the editor did, the settings are read again.
  auto carga = AtendenteEstado::instance().carregar();
  co_await std::move(carga);
}

void montarAgentes(Pagina& p) {
  const auto& at = AtendenteEstado::instance();
  std::string feito;
  for (const auto& a : at.agentes()) feito += a.json().dump() + "\n";
  if (feito == p.feitoAgentes) return;
  p.feitoAgentes = feito;
  gtk::esvaziar(p.agentes);
  pendurar(p.agentes, rotulo(t("O agente é quem atende por você: você diz o que ele sabe, o que pode prometer e quando "
                               "chamar uma pessoa. Sem agente, a IA não responde ninguém.")));
  for (const auto& a : at.agentes()) {
    const std::string nome = comoTexto(campo(a.json(), "nome"));
    const std::string sub = subtituloDoAgente(a);
    GtkWidget* c = cartao("atendente-agente-" + comoTexto(campo(a.json(), "id")),
                          linhaDeCartao("avatar-default-symbolic", nome, sub, "go-next-symbolic"), nome + ". " + sub,
                          true);
    ValorJson agente = a;
    gtk::aoClicar(c, [agente] { base::disparar(abrirAgente(agente), "abrir o agente"); });
    pendurar(p.agentes, c);
  }
  GtkWidget* criar = gtk_button_new_with_label(t("Criar agente"));
  gtk_widget_set_name(criar, "atendente-criar-agente");
  gtk_style_context_add_class(gtk_widget_get_style_context(criar), "suggested-action");
  gtk_widget_set_halign(criar, GTK_ALIGN_START);
  gtk::aoClicar(criar, [] { base::disparar(abrirAgente(std::nullopt), "criar um agente"); });
  pendurar(p.agentes, criar);
  gtk_widget_show_all(p.agentes);
}

// ---- inboxes ----

std::optional<ValorJson> configDaCaixaPropria(const AtendenteEstado& at, const std::string& id) {
  auto it = at.contas().find(id);
  if (it == at.contas().end()) return std::nullopt;
  const Json& config = campo(it->second.json(), "config");
  if (!config.is_object()) return std::nullopt;
  return ValorJson(config);
}

base::Tarefa<void> editarModo(Pagina* p, std::shared_ptr<bool> viva, std::optional<ContaMensageiro> conta) {
  auto& at = AtendenteEstado::instance();
  auto& mensagens = MensagensEstado::instance();
  // Settings saved after the account changed belong to nobody on screen.
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  EntradaDoEditorDeModo entrada;
  entrada.paraPadrao = !conta;
  if (!conta) {
    entrada.config = at.padrao();
    entrada.agentes = at.agentes();
  } else {
    entrada.config = configDaCaixaPropria(at, conta->id());
    if (conta->papel() == "dono") {
      entrada.agentes = at.agentes();
    } else if (auto it = at.contas().find(conta->id()); it != at.contas().end()) {
      const Json& daDona = campo(it->second.json(), "agentes_da_dona");
      if (daDona.is_array())
        for (const auto& a : daDona)
          if (a.is_object()) entrada.agentes.emplace_back(a);
    }
    std::shared_ptr<BancoMensagens> banco;
    try {
      auto abrir = mensagens.banco(&sessao);
      banco = co_await std::move(abrir);
      ContasMsg umaConta;
      umaConta.insert(conta->id());
      if (banco) {
        auto leitura = banco->conversas(std::move(umaConta));
        entrada.conversasDaCaixa = co_await std::move(leitura);
      }
    } catch (...) {
      // Without the store the editor offers no conversations.
      entrada.conversasDaCaixa.clear();
    }
    if (!sessao.atual()) co_return;
  }
  if (!*viva) co_return;
  entrada.canaisConectados = mensagens.canaisConectados();
  auto editor = zerezi::editarModo(std::move(entrada));
  auto salvo = co_await std::move(editor);
  if (!salvo || !*viva || !sessao.atual()) co_return;
  std::exception_ptr erro;
  try {
    // Built apart from the co_await: g++ 12 frees a temporary argument twice
    // when the awaited call throws.
    auto acao = [&] {
      return conta ? at.configurarCaixa(conta->id(), std::move(*salvo)) : at.configurarPadrao(std::move(*salvo));
    };
    auto escrita = MensagensApi::executarNaSessao(sessao, acao);
    co_await std::move(escrita);
  } catch (...) {
    erro = std::current_exception();
  }
  if (erro && *viva) visual_mensagens::avisarMensagens(p->raiz, textoDoErroDeMensagens(erro));
}

GtkWidget* cartaoDaCaixa(Pagina& p, const std::string& nome, const std::string& titulo,
                         const std::optional<ValorJson>& config, const std::string& prefixo, bool editavel,
                         bool padraoDaCaixa, std::optional<ContaMensageiro> conta) {
  const CartaoDeModo c = cartaoDeModo(config, prefixo, padraoDaCaixa, AtendenteEstado::instance());
  const char* cor = c.modo == "automatico" ? "#25D366" : nullptr;
  GtkWidget* b = cartao(nome, linhaDeCartao(c.icone, titulo, c.subtitulo, editavel ? "emblem-system-symbolic" : nullptr, cor),
                        titulo + ". " + c.subtitulo, editavel);
  if (editavel) {
    Pagina* pp = &p;
    gtk::aoClicar(b, [pp, conta] {
      if (*pp->viva) base::disparar(editarModo(pp, pp->viva, conta), "editar o modo do atendente");
    });
  }
  return b;
}

void montarCaixas(Pagina& p) {
  const auto& at = AtendenteEstado::instance();
  const auto& contas = MensagensEstado::instance().contas();
  // Until the settings are read an editor would start from nothing and its
  // save would replace what the service keeps.
  const bool lido = at.carregado();
  std::string feito = std::string(lido ? "1" : "0") + (at.padrao() ? at.padrao()->json().dump() : "-");
  for (const auto& [id, e] : at.contas()) feito += "\n" + id + e.json().dump();
  for (const auto& a : at.agentes()) feito += "\n" + comoTexto(campo(a.json(), "id")) + comoTexto(campo(a.json(), "nome"));
  for (const auto& c : contas) feito += "\n" + c.json().dump();
  if (feito == p.feitoCaixas) return;
  p.feitoCaixas = feito;
  gtk::esvaziar(p.caixas);
  pendurar(p.caixas, rotulo(t("Escolha como a IA atua em cada caixa. A conversa pode ter um modo próprio (menu da "
                              "conversa), que vale mais que o da caixa.")));
  pendurar(p.caixas, cartaoDaCaixa(p, "atendente-padrao", t("Padrão para as minhas caixas"), at.padrao(), "", lido,
                                   false, std::nullopt));
  for (const auto& c : contas) {
    const auto config = configDaCaixaPropria(at, c.id());
    const std::string prefixo = c.papel() == "dono" ? std::string() : std::string(t("compartilhada com você"));
    const bool editavel = lido && (c.papel() == "dono" || c.papel() == "administrar");
    pendurar(p.caixas, cartaoDaCaixa(p, "atendente-caixa-" + c.id(), tituloDaCaixa(c), config, prefixo, editavel,
                                     !config, c));
  }
  gtk_widget_show_all(p.caixas);
}

void atualizarSelo(Pagina& p) {
  GtkWidget* lugar = p.selo;
  gtk::esvaziar(lugar);
  if (p.propostos.empty()) {
    gtk_widget_hide(lugar);
    return;
  }
  GtkWidget* selo =
      ContadorDeNaoLidas(static_cast<std::int64_t>(p.propostos.size()), true, "atendente-aprendizados-selo");
  gtk_widget_show_all(selo);
  gtk_box_pack_start(GTK_BOX(lugar), selo, FALSE, FALSE, 0);
  gtk_widget_show(lugar);
}

void atualizar(Pagina& p) {
  if (!*p.viva) return;
  montarAgentes(p);
  montarCaixas(p);
  montarAprendizados(p);
  atualizarSelo(p);
}

GtkWidget* aba(Pagina& p, const char* nome, const char* texto, GtkWidget* conteudo, GtkWidget** selo = nullptr) {
  GtkWidget* rotuloDaAba = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(rotuloDaAba, nome);
  gtk_box_pack_start(GTK_BOX(rotuloDaAba), gtk_label_new(t(texto)), FALSE, FALSE, 0);
  if (selo) {
    *selo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_no_show_all(*selo, TRUE);
    gtk_box_pack_start(GTK_BOX(rotuloDaAba), *selo, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(rotuloDaAba);
  gtk_notebook_append_page(GTK_NOTEBOOK(p.abas), conteudo, rotuloDaAba);
  atk_object_set_name(gtk_widget_get_accessible(conteudo), t(texto));
  return conteudo;
}

// One scrolling column inside the page body.
GtkWidget* colunaRolavel(const char* nome, GtkWidget** coluna) {
  *coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(*coluna, nome);
  gtk_container_set_border_width(GTK_CONTAINER(*coluna), 16);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), Miolo(*coluna, kLarguraDoMiolo));
  return rolagem;
}

void terminar(Pagina& p) {
  if (!*p.viva) return;
  *p.viva = false;
  if (p.ouvinteDoAtendente) AtendenteEstado::instance().removerOuvinte(std::exchange(p.ouvinteDoAtendente, 0));
  if (p.ouvinteDasMensagens) MensagensEstado::instance().removerOuvinte(std::exchange(p.ouvinteDasMensagens, 0));
}

} // namespace atendente_page_detalhe

GtkWidget* AtendentePage() {
  using namespace atendente_page_detalhe;
  auto* p = new Pagina();
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  p->raiz = raiz;
  gtk_widget_set_name(raiz, "atendente-page");
  gtk_container_set_border_width(GTK_CONTAINER(raiz), 12);
  g_object_set_data_full(G_OBJECT(raiz), "atendente-page", p, +[](gpointer d) {
    auto* p = static_cast<Pagina*>(d);
    terminar(*p);
    delete p;
  });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { terminar(*static_cast<Pagina*>(d)); }), p);
  gtk_box_pack_start(GTK_BOX(raiz), conta_extra::cabecalho(t("Atendente IA"), false), FALSE, FALSE, 0);

  p->abas = gtk_notebook_new();
  gtk_widget_set_name(p->abas, "atendente-abas");
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(p->abas), TRUE);
  gtk_notebook_set_show_border(GTK_NOTEBOOK(p->abas), FALSE);
  gtk_box_pack_start(GTK_BOX(raiz), p->abas, TRUE, TRUE, 0);
  aba(*p, "atendente-aba-agentes", "Agentes", colunaRolavel("atendente-agentes", &p->agentes));
  aba(*p, "atendente-aba-caixas", "Caixas e regras", colunaRolavel("atendente-caixas", &p->caixas));
  aba(*p, "atendente-aba-aprendizados", "Aprendizados", colunaRolavel("atendente-aprendizados", &p->aprendizados),
      &p->selo);
  GtkWidget* relatorio = nullptr;
  GtkWidget* rolagemDoRelatorio = colunaRolavel("atendente-relatorios", &relatorio);
  gtk_box_pack_start(GTK_BOX(relatorio), atendente::RelatorioDeMensagens(), TRUE, TRUE, 0);
  aba(*p, "atendente-aba-relatorios", "Relatórios", rolagemDoRelatorio);

  p->ouvinteDoAtendente = AtendenteEstado::instance().adicionarOuvinte([p] { atualizar(*p); });
  p->ouvinteDasMensagens = MensagensEstado::instance().adicionarOuvinte([p] {
    if (!*p->viva) return;
    montarCaixas(*p);
    base::disparar(lerPropostos(p, p->viva), "ler os aprendizados propostos");
  });
  base::disparar(AtendenteEstado::instance().carregar(), "carregar o atendente");
  atualizar(*p);
  base::disparar(lerPropostos(p, p->viva), "ler os aprendizados propostos");
  gtk_widget_show_all(raiz);
  return raiz;
}

void abrirAtendente() {
  if (Navegador* n = Navegador::raiz()) n->empilhar(AtendentePage());
}

} // namespace zerezi
