#include "equipe/telas/painel_da_conversa.hpp"

#include <gtk/gtk.h>

#include <cmath>
#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/janela/abertura_de_urls.hpp"
#include "base/fluxo.hpp"
#include "base/objeto_g.hpp"
#include "base/texto.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/conversa_gerenciavel.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/acoes_da_conversa.hpp"
#include "equipe/telas/equipe_page_privado.hpp"
#include "equipe/telas/janela_modal_da_equipe.hpp"
#include "equipe/telas/pecas_da_equipe.hpp"
#include "equipe/telas/pessoas_da_conversa.hpp"
#include "equipe/telas/sala/comeco_do_canal.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/tique.hpp"
#include "ui/equipe/foto_da_pessoa.hpp"
#include "ui/equipe/imagem_autorizada.hpp"
#include "ui/menus/escolha_no_sistema.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/moldura/paineis/painel_lateral_dados.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace painel_da_conversa_detalhe {

using equipe_page_privado::nomear;
using equipe_page_privado::textoDe;
using nlohmann::json;

constexpr const char* kChave = "zerezi-painel-da-conversa";
constexpr std::size_t kMaiorFoto = 4194304;
constexpr int kMiniatura = 74;
constexpr std::uint32_t kVerdeOnline = 0xFF16A34A;

struct Painel {
  json sala;
  MidiasDaConversa midias;
  std::function<void()> aoFechar, aoMudar, aoSair;
  GtkWidget* raiz = nullptr;     // the host's widget; null once destroyed
  GtkWidget* conteudo = nullptr; // the side data panel drawn now
};

Painel* painelDe(GtkWidget* w) {
  auto* p = w ? static_cast<std::shared_ptr<Painel>*>(g_object_get_data(G_OBJECT(w), kChave)) : nullptr;
  return p ? p->get() : nullptr;
}

bool verdadeiro(const json& m, const char* chave) {
  auto it = m.is_object() ? m.find(chave) : m.end();
  return it != m.end() && it->is_boolean() && it->get<bool>();
}

std::vector<json> pessoasDe(const json& sala) {
  std::vector<json> r;
  auto it = sala.is_object() ? sala.find("pessoas") : sala.end();
  if (it != sala.end() && it->is_array())
    for (const auto& p : *it)
      if (p.is_object()) r.push_back(p);
  return r;
}

std::string textoComoTexto(const json& m, const char* chave) {
  auto it = m.is_object() ? m.find(chave) : m.end();
  if (it == m.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  return {};
}

const json& contatoDe(const json& sala) {
  static const json vazio = json::object();
  auto it = sala.is_object() ? sala.find("contato") : sala.end();
  return it != sala.end() && it->is_object() ? *it : vazio;
}

std::int64_t agoraEmSegundos() { return g_get_real_time() / 1000000; }

// ---- what a tap runs ----

void agir(const std::weak_ptr<Painel>& fraco, const std::string& acao) {
  auto p = fraco.lock();
  if (!p || !p->raiz) return;
  OpcoesDaAcao o;
  o.aoMudar = p->aoMudar;
  o.aoSair = p->aoSair;
  base::disparar(executarAcaoDaConversa(p->raiz, acao, p->sala, std::move(o)), "ação da conversa");
}

// PATCH /sala/<id> with `corpo`; the inbox and the host follow on success.
base::Tarefa<void> mudarSala(std::weak_ptr<Painel> fraco, json corpo) {
  auto p = fraco.lock();
  if (!p || !p->raiz) co_return;
  gtk::WidgetVivo vivo(p->raiz);
  const std::string salaId = textoComoTexto(p->sala, "id");
  auto aoMudar = p->aoMudar;
  p.reset();
  const auto conta = EquipeApi::guarda().capturar();
  try {
    auto pedido = EquipeApi::pedir("PATCH", caminhoCodificado({"sala", salaId}), std::move(corpo));
    co_await std::move(pedido);
    if (!EquipeApi::guarda().atual(conta)) co_return;
    CaixaDaEquipe::instance().reiniciar();
    if (aoMudar) aoMudar();
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (vivo.naTela() && EquipeApi::guarda().atual(conta))
      avisarEquipe(vivo.widget(), textoDoErroDaEquipe(std::current_exception()));
  }
}

base::Tarefa<void> editarDescricao(std::weak_ptr<Painel> fraco) {
  auto p = fraco.lock();
  if (!p || !p->raiz) co_return;
  GtkWidget* contexto = p->raiz;
  const std::string atual = textoDe(p->sala, "descricao");
  p.reset();
  auto pergunta = pedirTexto(contexto, atual, t("Descrição"), t("Descrição"));
  const auto texto = co_await std::move(pergunta);
  if (!texto) co_return;
  auto mudar = mudarSala(fraco, json{{"descricao", base::aparar(*texto)}});
  co_await std::move(mudar);
}

struct FotoLida {
  std::optional<std::string> bytes;
  bool grandeDemais = false;
};

FotoLida lerFoto(const std::string& caminho) {
  FotoLida r;
  std::ifstream f(caminho, std::ios::binary | std::ios::ate);
  if (!f) return r;
  const std::streamoff tamanho = f.tellg();
  if (tamanho < 0) return r;
  if (static_cast<std::size_t>(tamanho) > kMaiorFoto) {
    r.grandeDemais = true;
    return r;
  }
  std::string bytes(static_cast<std::size_t>(tamanho), '\0');
  f.seekg(0);
  if (!f.read(bytes.data(), tamanho)) return r;
  r.bytes = std::move(bytes);
  return r;
}

std::string base64(const std::string& bytes) {
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r = b ? b : "";
  g_free(b);
  return r;
}

base::Tarefa<void> mudarFoto(std::weak_ptr<Painel> fraco) {
  auto p = fraco.lock();
  if (!p || !p->raiz) co_return;
  gtk::WidgetVivo vivo(p->raiz);
  p.reset();
  std::optional<std::string> caminho;
  if (const auto& escolha = painel_da_conversa::escolhaDaFoto()) {
    auto pedido = escolha(vivo.widget());
    caminho = co_await std::move(pedido);
  } else {
    auto pedido = largura::escolherNoSistema(vivo.widget(), t("Mudar a foto"), largura::EscolhaNoSistema::arquivo,
                                             std::string(t("Imagem")),
                                             {"*.png", "*.jpg", "*.jpeg", "*.webp", "*.PNG", "*.JPG", "*.JPEG", "*.WEBP"},
                                             {"image/png", "image/jpeg", "image/webp"});
    caminho = co_await std::move(pedido);
  }
  if (!caminho || caminho->empty() || !vivo.naTela()) co_return;
  auto leitura = base::emTrabalhador([c = *caminho] { return lerFoto(c); });
  FotoLida lida = co_await std::move(leitura);
  if (!vivo.naTela()) co_return;
  if (lida.grandeDemais) {
    avisarEquipe(vivo.widget(), t("Anexo grande demais (até 4 MB)."));
    co_return;
  }
  if (!lida.bytes) {
    avisarEquipe(vivo.widget(), t("Não consegui ler esta imagem."));
    co_return;
  }
  json corpo = {{"foto", {{"base64", base64(*lida.bytes)}, {"tipo", tipoDaFotoDaSala(*caminho)}}}};
  auto mudar = mudarSala(fraco, std::move(corpo));
  co_await std::move(mudar);
}

base::Tarefa<void> abrirLink(GtkWidget* origem, std::string url) {
  gtk::WidgetVivo vivo(origem);
  try {
    // The opener refuses anything but http, https and mailto.
    auto abertura = AberturaDeUrls::instance().abrir(std::move(url));
    co_await std::move(abertura);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::invalid_argument&) {
    // Not an address we open: nothing happens, as for any text that is no link.
  } catch (...) {
    if (vivo.naTela()) avisarEquipe(vivo.widget(), t("Não foi possível abrir."));
  }
}

base::Tarefa<void> adicionarPessoas(std::weak_ptr<Painel> fraco) {
  auto p = fraco.lock();
  if (!p || !p->raiz) co_return;
  GtkWidget* contexto = p->raiz;
  json sala = p->sala;
  p.reset();
  auto tela = abrirPessoasDaConversa(contexto, std::move(sala));
  co_await std::move(tela);
  p = fraco.lock();
  if (p && p->raiz && p->aoMudar) p->aoMudar();
}

// ---- pieces ----

GtkWidget* rotuloMudo(const std::string& texto) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

GtkWidget* linha(GtkWidget* icone, GtkWidget* texto, GtkWidget* embaixo = nullptr) {
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_valign(icone, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(l), icone, FALSE, FALSE, 0);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  gtk_widget_set_valign(coluna, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(coluna), texto, FALSE, FALSE, 0);
  if (embaixo) gtk_box_pack_start(GTK_BOX(coluna), embaixo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(l), coluna, TRUE, TRUE, 0);
  return l;
}

GtkWidget* umaLinha(const std::string& texto) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  return l;
}

struct Miniatura {
  base::ObjetoG<GdkPixbuf> imagem;
};

gboolean desenharMiniatura(GtkWidget* w, cairo_t* cr, gpointer d) {
  auto* m = static_cast<Miniatura*>(d);
  const double lado = kMiniatura, r = 8;
  cairo_new_sub_path(cr);
  cairo_arc(cr, lado - r, r, r, -G_PI / 2, 0);
  cairo_arc(cr, lado - r, lado - r, r, 0, G_PI / 2);
  cairo_arc(cr, r, lado - r, r, G_PI / 2, G_PI);
  cairo_arc(cr, r, r, r, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.15);
  cairo_paint(cr);
  if (GdkPixbuf* pb = m->imagem.get()) {
    const double w0 = gdk_pixbuf_get_width(pb), h0 = gdk_pixbuf_get_height(pb);
    const double s = std::max(lado / w0, lado / h0);
    cairo_translate(cr, (lado - w0 * s) / 2, (lado - h0 * s) / 2);
    cairo_scale(cr, s, s);
    gdk_cairo_set_source_pixbuf(cr, pb, 0, 0);
    cairo_paint(cr);
    return FALSE;
  }
  if (GdkPixbuf* icone = gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), "image-x-generic-symbolic", 24,
                                                  GTK_ICON_LOOKUP_FORCE_SYMBOLIC, nullptr)) {
    gtk_render_icon(gtk_widget_get_style_context(w), cr, icone, (lado - 24) / 2, (lado - 24) / 2);
    g_object_unref(icone);
  }
  return FALSE;
}

// Scaled to cover the box, corners rounded by 8; an image symbol until (or unless) it loads.
GtkWidget* miniatura(const std::string& salaId, const json& imagem, std::size_t i) {
  GtkWidget* caixa = gtk_drawing_area_new();
  gtk_widget_set_size_request(caixa, kMiniatura, kMiniatura);
  std::string nome = textoDe(imagem, "nome");
  nomear(caixa, "perfil-imagem-" + std::to_string(i), nome.empty() ? std::string(t("Imagem")) : nome);
  auto* m = new Miniatura;
  g_object_set_data_full(G_OBJECT(caixa), "zerezi-miniatura", m, +[](gpointer d) { delete static_cast<Miniatura*>(d); });
  g_signal_connect(caixa, "draw", G_CALLBACK(desenharMiniatura), m);
  const std::string id = textoComoTexto(imagem, "id");
  // A chat page's own copy of the picture is drawn from the disk.
  if (const std::string caminho = textoDe(imagem, "caminho"); !caminho.empty()) {
    m->imagem = base::ObjetoG<GdkPixbuf>(
        gdk_pixbuf_new_from_file_at_scale(caminho.c_str(), 2 * kMiniatura, 2 * kMiniatura, TRUE, nullptr));
  } else if (!id.empty() && EquipeApi::credencialEmCache()) {
    const int escala = std::max(1, gtk_widget_get_scale_factor(caixa));
    carregarImagemDaEquipe(caixa, EquipeApi::enderecoDoAnexo("", salaId, id), 2 * kMiniatura * escala,
                           [caixa, m](GdkPixbuf* pb) {
                             if (!pb) return;
                             m->imagem = base::ObjetoG<GdkPixbuf>(GDK_PIXBUF(g_object_ref(pb)));
                             gtk_widget_queue_draw(caixa);
                           });
  }
  return caixa;
}

GtkWidget* linhaDoArquivo(const json& arquivo, std::size_t i) {
  const std::string nome = textoDe(arquivo, "nome");
  GtkWidget* l = linha(gtk_image_new_from_icon_name("text-x-generic-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR),
                       umaLinha(nome), rotuloMudo(tamanhoDoArquivoDoPainel(arquivo)));
  nomear(l, "perfil-arquivo-" + std::to_string(i), nome);
  return l;
}

GtkWidget* linhaDoLink(const std::string& url, std::size_t i) {
  GtkWidget* b = gtk_button_new();
  nomear(b, "perfil-link-" + std::to_string(i), url);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  GtkWidget* texto = umaLinha(url);
  gtk_style_context_add_class(gtk_widget_get_style_context(texto), "link");
  gtk_container_add(GTK_CONTAINER(b),
                    linha(gtk_image_new_from_icon_name("insert-link-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR), texto));
  gtk::aoClicar(b, [b, url] { base::disparar(abrirLink(b, url), "abrir link da conversa"); });
  return b;
}

GtkWidget* secaoDasMidias(const Painel& p) {
  const std::string salaId = textoComoTexto(p.sala, "id");
  std::vector<GtkWidget*> filhos;
  if (p.midias.total() == 0) {
    GtkWidget* nada = rotuloMudo(t("Nada enviado ainda."));
    gtk_widget_set_name(nada, "perfil-sem-midias");
    filhos.push_back(nada);
  }
  if (!p.midias.imagens.empty()) {
    GtkWidget* grade = gtk_flow_box_new();
    gtk_widget_set_name(grade, "perfil-imagens");
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(grade), GTK_SELECTION_NONE);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(grade), 6);
    gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(grade), 6);
    for (std::size_t i = 0; i < p.midias.imagens.size() && i < 6; ++i)
      gtk_container_add(GTK_CONTAINER(grade), miniatura(salaId, p.midias.imagens[i], i));
    filhos.push_back(grade);
  }
  for (std::size_t i = 0; i < p.midias.arquivos.size() && i < 4; ++i)
    filhos.push_back(linhaDoArquivo(p.midias.arquivos[i], i));
  for (std::size_t i = 0; i < p.midias.links.size() && i < 4; ++i) filhos.push_back(linhaDoLink(p.midias.links[i], i));
  GtkWidget* s = SecaoDoPainel::criar({.titulo = t("Mídia, arquivos e links"),
                                       .contagem = static_cast<std::int64_t>(p.midias.total()),
                                       .filhos = std::move(filhos)});
  gtk_widget_set_name(s, "painel-secao-midias");
  return s;
}

GtkWidget* linhaDaPessoa(const json& pessoa, const std::string& eu, const std::string& dono) {
  const std::string id = textoComoTexto(pessoa, "id");
  const std::string nome = textoDe(pessoa, "nome");
  const bool online = verdadeiro(pessoa, "online");
  GtkWidget* foto = FotoDaPessoa(
      OpcoesDaFoto{.nome = nome, .foto = textoDe(pessoa, "foto"), .semente = id, .tamanho = 34, .online = online});
  std::string subtitulo;
  if (!dono.empty() && id == dono) subtitulo = t("Dono da conversa");
  else if (online) subtitulo = t("online");
  const std::string titulo = !id.empty() && id == eu ? std::string(t("Você")) : nome;
  GtkWidget* l = linha(foto, umaLinha(titulo), subtitulo.empty() ? nullptr : rotuloMudo(subtitulo));
  nomear(l, "perfil-pessoa-" + id, titulo);
  return l;
}

GtkWidget* secaoDasPessoas(const std::shared_ptr<Painel>& p, const ConversaGerenciavel& c) {
  std::weak_ptr<Painel> fraco = p;
  std::vector<GtkWidget*> filhos;
  if (c.podeGerenciar()) {
    GtkWidget* b = gtk_button_new();
    nomear(b, "painel-adicionar-pessoas", t("Adicionar pessoas"));
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    GtkWidget* disco = gtk_image_new_from_icon_name("contact-new-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
    gtk_style_context_add_class(gtk_widget_get_style_context(disco), "painel-disco-de-acao");
    gtk_container_add(GTK_CONTAINER(b), linha(disco, umaLinha(t("Adicionar pessoas"))));
    gtk::aoClicar(b, [fraco] { base::disparar(adicionarPessoas(fraco), "adicionar pessoas pelo painel"); });
    filhos.push_back(b);
  }
  const std::string eu = EquipeEstado::instance().contaAtual();
  const std::string dono = textoComoTexto(p->sala, "dono_conversa");
  const auto pessoas = pessoasDe(p->sala);
  for (std::size_t i = 0; i < pessoas.size() && i < 8; ++i) filhos.push_back(linhaDaPessoa(pessoas[i], eu, dono));
  CamposDaSecaoDoPainel campos{.titulo = t("Pessoas"),
                               .rotuloDaAcao = std::string(c.podeGerenciar() ? t("Gerenciar") : t("Ver todas")),
                               .aoTocarAcao = [fraco] { agir(fraco, "pessoas"); },
                               .filhos = std::move(filhos)};
  if (!verdadeiro(p->sala, "toda_equipe")) campos.contagem = numeroDePessoasDoPainel(p->sala);
  GtkWidget* s = SecaoDoPainel::criar(std::move(campos));
  gtk_widget_set_name(s, "painel-secao-pessoas");
  return s;
}

GtkWidget* foto(const Painel& p, const ConversaGerenciavel& c) {
  const bool direta = c.tipo() == "direta";
  const json& contato = contatoDe(p.sala);
  std::string semente = textoComoTexto(contato, "id");
  if (semente.empty()) semente = textoComoTexto(p.sala, "id");
  std::string icone;
  if (!direta) icone = c.tipo() == "canal" ? "format-text-bold-symbolic" : c.tipo() == "ia" ? "starred-symbolic"
                                                                                    : "system-users-symbolic";
  return FotoDaPessoa(OpcoesDaFoto{.nome = c.nome(),
                                   .foto = textoDe(p.sala, "foto"),
                                   .semente = semente,
                                   .tamanho = 112,
                                   .online = direta && verdadeiro(contato, "online"),
                                   .icone = icone});
}

std::vector<AcaoRapidaDoPainel> acoesRapidas(const std::weak_ptr<Painel>& fraco, const ConversaGerenciavel& c) {
  auto acao = [fraco](std::string valor) { return [fraco, valor] { agir(fraco, valor); }; };
  std::vector<AcaoRapidaDoPainel> r;
  if (c.temPessoas()) r.push_back({"system-users-symbolic", t("Pessoas"), acao("pessoas"), "painel-acao-pessoas"});
  r.push_back({"view-pin-symbolic", c.fixada() ? t("Fixada") : t("Fixar"), acao("fixar"), "painel-acao-fixar",
               c.fixada()});
  r.push_back({c.silenciada() ? "notifications-disabled-symbolic" : "preferences-system-notifications-symbolic",
               c.silenciada() ? t("Silenciada") : t("Silenciar"), acao("silenciar"), "painel-acao-silenciar",
               c.silenciada()});
  r.push_back({c.arquivada() ? "document-revert-symbolic" : "document-save-symbolic",
               c.arquivada() ? t("Desarquivar") : t("Arquivar"), acao("arquivar"), "painel-acao-arquivar",
               c.arquivada()});
  return r;
}

std::vector<AcaoDoRodapeDoPainel> acoesDoRodape(const std::weak_ptr<Painel>& fraco, const ConversaGerenciavel& c) {
  auto acao = [fraco](std::string valor) { return [fraco, valor] { agir(fraco, valor); }; };
  std::vector<AcaoDoRodapeDoPainel> r;
  if (c.podeTirarDaEquipe())
    r.push_back({"list-remove-symbolic", t("Tirar da equipe"), acao("tirar"), false, "painel-tirar"});
  if (c.podeLevarParaEquipe())
    r.push_back({"system-users-symbolic", t("Levar para a equipe"), acao("levar"), false, "painel-levar"});
  if (c.tipo() == "canal" && c.souAdminDaEquipe())
    r.push_back({"drive-harddisk-symbolic",
                 c.canalArquivado() ? t("Desarquivar o canal para a equipe") : t("Arquivar o canal para a equipe"),
                 acao("arquivar-canal"), false, "painel-arquivar-canal"});
  if (c.podeSair()) r.push_back({"system-log-out-symbolic", t("Sair da conversa"), acao("sair"), true, "painel-sair"});
  if (c.tipo() == "direta" || c.tipo() == "grupo")
    r.push_back({"edit-clear-all-symbolic", t("Excluir para mim"), acao("limpar"), true, "painel-limpar"});
  if (c.podeExcluir())
    r.push_back({"user-trash-symbolic", c.tipo() == "canal" ? t("Excluir canal") : t("Excluir conversa"),
                 acao("excluir"), true, "painel-excluir"});
  return r;
}

void desenhar(const std::shared_ptr<Painel>& p) {
  if (!p->raiz) return;
  if (p->conteudo) gtk_widget_destroy(p->conteudo);
  const ConversaGerenciavel c(p->sala);
  const bool direta = c.tipo() == "direta";
  std::weak_ptr<Painel> fraco = p;
  CamposDoPainelLateralDeDados campos;
  campos.tituloDoPainel = direta ? t("Dados do contato") : t("Dados da conversa");
  campos.foto = foto(*p, c);
  // A channel named "#geral" by its creator still reads "# geral", as in its page.
  campos.nome = c.tipo() == "canal" ? "# " + nomeSemPrefixoDoCanal(c.nome()) : c.nome();
  campos.subtitulo = subtituloDoPainel(p->sala, agoraEmSegundos());
  if (direta && verdadeiro(contatoDe(p->sala), "online")) campos.corDoSubtitulo = kVerdeOnline;
  if (!direta) campos.descricao = textoDe(p->sala, "descricao");
  if (c.podeGerenciar() && !direta) {
    campos.aoEditarDescricao = [fraco] { base::disparar(editarDescricao(fraco), "descrição da conversa"); };
    campos.aoMudarFoto = [fraco] { base::disparar(mudarFoto(fraco), "foto da conversa"); };
  }
  campos.acoesRapidas = acoesRapidas(fraco, c);
  campos.secoes.push_back(secaoDasMidias(*p));
  if (c.temPessoas()) campos.secoes.push_back(secaoDasPessoas(p, c));
  campos.acoesDoRodape = acoesDoRodape(fraco, c);
  if (p->aoFechar) campos.aoFechar = p->aoFechar;
  p->conteudo = PainelLateralDeDados::criar(std::move(campos));
  gtk_box_pack_start(GTK_BOX(p->raiz), p->conteudo, TRUE, TRUE, 0);
  gtk_widget_show_all(p->conteudo);
}

// The room map of a shared room: its live state, else the inbox's conversation, else empty.
json salaCompartilhada(const std::string& salaId) {
  if (const auto* e = ChatCompartilhado::instance().estadoDeSala(salaId); e && e->sala.is_object() && !e->sala.empty()) {
    json r = e->sala;
    if (!r.contains("id")) r["id"] = salaId;
    return r;
  }
  if (const auto c = CaixaDaEquipe::instance().porId(salaId)) {
    json r = c->json();
    if (r.is_object() && !r.empty()) {
      if (!r.contains("id")) r["id"] = salaId;
      return r;
    }
  }
  return json::object();
}

base::Tarefa<void> sincronizarEMostrar(std::string salaId, std::shared_ptr<GtkWidget*> painel) {
  auto sync = ChatCompartilhado::instance().sincronizar(salaId);
  co_await std::move(sync);
  if (!*painel) co_return;
  json sala = salaCompartilhada(salaId);
  if (!sala.empty()) atualizarPainelDaConversa(*painel, std::move(sala), {});
}

// A sheet as high as the window, docked at its right edge, modal over it.
GtkWidget* folhaADireita(GtkWidget* contexto, const std::string& nome, std::function<void()> aoFechar) {
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  if (!topo || !GTK_IS_WINDOW(topo)) return nullptr;
  GtkWidget* janela = janelaModalDaEquipe(contexto, nome, std::move(aoFechar));
  gtk_window_set_decorated(GTK_WINDOW(janela), FALSE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(janela), TRUE);
  int x = 0, y = 0, largura = 0, altura = 0;
  gtk_window_get_position(GTK_WINDOW(topo), &x, &y);
  gtk_window_get_size(GTK_WINDOW(topo), &largura, &altura);
  gtk_window_set_default_size(GTK_WINDOW(janela), 360, std::max(altura, 200));
  gtk_window_move(GTK_WINDOW(janela), x + std::max(0, largura - 360), y);
  return janela;
}

} // namespace painel_da_conversa_detalhe

namespace pdc = painel_da_conversa_detalhe;

namespace painel_da_conversa {
EscolhaDaFoto& escolhaDaFoto() {
  static EscolhaDaFoto e;
  return e;
}
} // namespace painel_da_conversa

GtkWidget* PainelDaConversa(nlohmann::json sala, MidiasDaConversa midias, std::function<void()> aoFechar,
                            std::function<void()> aoMudar, std::function<void()> aoSair, const std::string& nome) {
  auto p = std::make_shared<pdc::Painel>();
  p->sala = sala.is_object() ? std::move(sala) : nlohmann::json::object();
  p->midias = std::move(midias);
  p->aoFechar = std::move(aoFechar);
  p->aoMudar = std::move(aoMudar);
  p->aoSair = std::move(aoSair);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  const std::string chave = nome.empty() ? std::string("painel-da-conversa") : nome;
  pdc::nomear(p->raiz, chave, p->sala.value("tipo", "") == "direta" ? t("Dados do contato") : t("Dados da conversa"));
  g_object_set_data_full(G_OBJECT(p->raiz), pdc::kChave, new std::shared_ptr<pdc::Painel>(p),
                         +[](gpointer d) { delete static_cast<std::shared_ptr<pdc::Painel>*>(d); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     // Work still running finds the panel gone.
                     if (pdc::Painel* e = pdc::painelDe(w)) e->raiz = e->conteudo = nullptr;
                   }),
                   nullptr);
  pdc::desenhar(p);
  return p->raiz;
}

void atualizarPainelDaConversa(GtkWidget* painel, nlohmann::json sala, MidiasDaConversa midias) {
  auto* dono = painel ? static_cast<std::shared_ptr<pdc::Painel>*>(g_object_get_data(G_OBJECT(painel), pdc::kChave))
                      : nullptr;
  if (!dono || !(*dono)->raiz) return;
  if (sala.is_object()) (*dono)->sala = std::move(sala);
  (*dono)->midias = std::move(midias);
  pdc::desenhar(*dono);
}

const nlohmann::json* salaDoPainelDaConversa(GtkWidget* painel) {
  pdc::Painel* p = pdc::painelDe(painel);
  return p ? &p->sala : nullptr;
}

base::Tarefa<void> abrirDadosDoChatCompartilhado(GtkWidget* contexto, std::string salaId) {
  nlohmann::json sala = pdc::salaCompartilhada(salaId);
  if (sala.empty()) co_return;
  largura::EsperaDoFechamento espera;
  const std::string nome = "dados-compartilhado-" + salaId;
  GtkWidget* janela = pdc::folhaADireita(contexto, nome + "-janela", espera.aviso());
  if (!janela) co_return;
  // The sheet goes by the main loop; the panel's callbacks only ask for it.
  auto fechar = [janela] {
    g_idle_add_full(G_PRIORITY_DEFAULT, +[](gpointer w) -> gboolean {
      gtk_widget_destroy(GTK_WIDGET(w));
      return G_SOURCE_REMOVE;
    }, g_object_ref(janela), g_object_unref);
  };
  auto sincronizar = [salaId] {
    base::disparar(ChatCompartilhado::instance().sincronizar(salaId), "sincronizar a conversa compartilhada");
  };
  auto vivo = std::make_shared<GtkWidget*>(nullptr);
  // After a change the sheet shows the room as the sync left it.
  auto recarregar = [salaId, vivo] {
    base::disparar(pdc::sincronizarEMostrar(salaId, vivo), "sincronizar a conversa compartilhada");
  };
  GtkWidget* painel = PainelDaConversa(
      std::move(sala), {}, fechar, recarregar,
      [fechar, sincronizar] {
        fechar();
        sincronizar();
        CaixaDaEquipe::instance().reiniciar();
      },
      nome);
  *vivo = painel;
  g_signal_connect_data(painel, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                          **static_cast<std::shared_ptr<GtkWidget*>*>(d) = nullptr;
                        }),
                        new std::shared_ptr<GtkWidget*>(vivo),
                        +[](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<GtkWidget*>*>(d); },
                        GConnectFlags(0));
  gtk_style_context_add_class(gtk_widget_get_style_context(painel), "background");
  gtk_container_add(GTK_CONTAINER(janela), painel);
  gtk_widget_show_all(janela);
  co_await espera;
}

std::int64_t numeroDePessoasDoPainel(const nlohmann::json& sala) {
  if (sala.is_object())
    if (auto it = sala.find("total_pessoas"); it != sala.end() && it->is_number())
      return it->is_number_float() ? static_cast<std::int64_t>(it->get<double>()) : it->get<std::int64_t>();
  return static_cast<std::int64_t>(pdc::pessoasDe(sala).size());
}

std::string subtituloDoPainel(const nlohmann::json& sala, std::int64_t agora) {
  const ConversaGerenciavel c(sala);
  if (c.tipo() == "direta") {
    const auto& contato = pdc::contatoDe(sala);
    if (pdc::verdadeiro(contato, "online")) return t("online");
    std::int64_t visto = 0;
    if (auto it = contato.find("visto_em"); it != contato.end() && it->is_number())
      visto = it->is_number_float() ? static_cast<std::int64_t>(it->get<double>()) : it->get<std::int64_t>();
    return visto >= 1 ? textoDoVistoPorUltimo(visto, agora) : std::string();
  }
  std::vector<std::string> partes;
  if (c.tipo() == "canal") partes.push_back(t("Canal"));
  else if (c.tipo() == "grupo") partes.push_back(t("Grupo"));
  else partes.push_back(c.pessoal() ? t("Conversa compartilhada") : t("Conversa de IA"));
  if (!c.pessoal() && !c.equipeNome().empty()) partes.push_back(c.equipeNome());
  if (pdc::verdadeiro(sala, "toda_equipe") && !c.pessoal() && c.tipo() != "grupo")
    partes.push_back(t("a equipe toda"));
  else
    partes.push_back(std::to_string(numeroDePessoasDoPainel(sala)) + " " + t("pessoas"));
  std::int64_t online = 0;
  for (const auto& p : pdc::pessoasDe(sala)) online += pdc::verdadeiro(p, "online") ? 1 : 0;
  if (online > 0) partes.push_back(std::to_string(online) + " " + t("online"));
  std::string r;
  for (const auto& parte : partes) r += (r.empty() ? "" : " · ") + parte;
  return r;
}

std::string tamanhoDoArquivoDoPainel(const nlohmann::json& arquivo) {
  std::int64_t bytes = 0;
  if (arquivo.is_object())
    if (auto it = arquivo.find("tamanho"); it != arquivo.end() && it->is_number())
      bytes = it->is_number_float() ? static_cast<std::int64_t>(it->get<double>()) : it->get<std::int64_t>();
  return std::to_string(bytes / 1024) + " KB";
}

std::string tipoDaFotoDaSala(const std::string& nomeDoArquivo) {
  const auto ponto = nomeDoArquivo.rfind('.');
  std::string ext = ponto == std::string::npos ? std::string() : nomeDoArquivo.substr(ponto + 1);
  for (auto& ch : ext) ch = static_cast<char>(g_ascii_tolower(ch));
  if (ext == "png") return "image/png";
  if (ext == "webp") return "image/webp";
  return "image/jpeg";
}

} // namespace zerezi
