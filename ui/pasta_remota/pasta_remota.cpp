#include "ui/pasta_remota/pasta_remota.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "base/texto.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {
namespace pasta_remota {

std::string _acima(const std::string& aqui) {
  if (aqui.empty() || aqui == "/") return "/";
  std::string resto = aqui;
  if (resto.back() == '/') resto.pop_back();
  const auto barra = resto.rfind('/');
  if (barra == std::string::npos || barra == 0) return "/";
  return resto.substr(0, barra);
}

std::string _juntar(const std::string& aqui, const std::string& nome) {
  if (!aqui.empty() && aqui.back() == '/') return aqui + nome;
  return aqui + "/" + nome;
}

std::vector<std::string> _subpastas(const std::vector<EntradaSftp>& entradas) {
  std::vector<std::pair<std::string, std::string>> chaves;
  for (const auto& e : entradas) {
    if (e.nome == "." || e.nome == ".." || !e.atributos || !e.atributos->pasta()) continue;
    chaves.emplace_back(base::minusculas(e.nome), e.nome);
  }
  std::stable_sort(chaves.begin(), chaves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> r;
  r.reserve(chaves.size());
  for (auto& c : chaves) r.push_back(std::move(c.second));
  return r;
}

std::string _mensagemDaFalha(const std::exception& erro) {
  std::string texto = erro.what();
  constexpr int kSemPermissao = 3; // the SFTP status of a refused path
  const auto* sftp = dynamic_cast<const ErroSftp*>(&erro);
  if ((sftp && sftp->status() == kSemPermissao) || base::minusculas(texto).find("permission") != std::string::npos)
    return t("Sem permissão para ver esta pasta.");
  // The channel's own prefix says nothing to the person.
  constexpr std::string_view kPrefixo = "ErroSftp: ";
  if (texto.starts_with(kPrefixo)) texto.erase(0, kPrefixo.size());
  return texto;
}

namespace {

// The panel's state and widgets; lives as long as its root widget, and the
// reads it started die with it.
class _Navegador {
public:
  _Navegador(ClienteSftp& sftp, std::string inicio, std::string titulo, std::function<void(std::string)> escolher,
             std::function<void()> fechar)
      : sftp_(sftp), aqui_(inicio.empty() ? "/" : std::move(inicio)), titulo_(std::move(titulo)),
        escolher_(std::move(escolher)), fechar_(std::move(fechar)) {}

  GtkWidget* construir() {
    raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_set_name(raiz_, "pasta-remota");
    gtk_container_set_border_width(GTK_CONTAINER(raiz_), 12);

    GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* titulo = gtk_label_new(titulo_.empty() ? t("Escolher pasta") : titulo_.c_str());
    gtk_widget_set_name(titulo, "pasta-remota-titulo");
    gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
    gtk_label_set_xalign(GTK_LABEL(titulo), 0);
    gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(cabeca), titulo, TRUE, TRUE, 0);
    atualizar_ = gtk::botaoDeIcone("view-refresh-symbolic", "pasta-remota-atualizar", t("Atualizar"));
    gtk::aoClicar(atualizar_, [this] { ler(aqui_); });
    gtk_box_pack_end(GTK_BOX(cabeca), atualizar_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz_), cabeca, FALSE, FALSE, 0);

    caminho_ = gtk_label_new("");
    gtk_widget_set_name(caminho_, "pasta-remota-caminho");
    gtk_label_set_selectable(GTK_LABEL(caminho_), TRUE);
    gtk_label_set_single_line_mode(GTK_LABEL(caminho_), TRUE);
    gtk_label_set_ellipsize(GTK_LABEL(caminho_), PANGO_ELLIPSIZE_START);
    gtk_label_set_xalign(GTK_LABEL(caminho_), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(caminho_), "monospace");
    gtk_box_pack_start(GTK_BOX(raiz_), caminho_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz_), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    corpo_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_container_add(GTK_CONTAINER(rolagem), corpo_);
    gtk_box_pack_start(GTK_BOX(raiz_), rolagem, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(raiz_), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

    GtkWidget* rodape = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    situacao_ = gtk_label_new("");
    gtk_widget_set_name(situacao_, "pasta-remota-situacao");
    gtk_label_set_xalign(GTK_LABEL(situacao_), 0);
    gtk_box_pack_start(GTK_BOX(rodape), situacao_, TRUE, TRUE, 0);
    GtkWidget* usar = gtk_button_new_with_label(t("Usar esta pasta"));
    gtk_widget_set_name(usar, "pasta-remota-usar");
    gtk_style_context_add_class(gtk_widget_get_style_context(usar), "suggested-action");
    gtk::aoClicar(usar, [this] { escolher_(aqui_); });
    gtk_box_pack_end(GTK_BOX(rodape), usar, FALSE, FALSE, 0);
    GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
    gtk_widget_set_name(cancelar, "pasta-remota-cancelar");
    gtk::aoClicar(cancelar, [this] { fechar_(); });
    gtk_box_pack_end(GTK_BOX(rodape), cancelar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz_), rodape, FALSE, FALSE, 0);

    desenhar();
    // The start folder is read once the panel is on screen.
    g_signal_connect(raiz_, "map", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                       auto* n = static_cast<_Navegador*>(d);
                       if (n->lido_) return;
                       n->lido_ = true;
                       n->ler(n->aqui_);
                     }),
                     this);
    g_signal_connect(raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { delete static_cast<_Navegador*>(d); }),
                     this);
    return raiz_;
  }

private:
  void ler(std::string caminho) { tarefas_.disparar(_ler(std::move(caminho)), "ler pasta remota"); }

  base::Tarefa<void> _ler(std::string caminho) {
    carregando_ = true;
    erro_.clear();
    desenhar();
    std::optional<std::vector<std::string>> nomes;
    std::string falha;
    try {
      auto listar = sftp_.listar(caminho);
      nomes = _subpastas(co_await std::move(listar));
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception& e) {
      falha = _mensagemDaFalha(e);
    }
    // A closed panel destroyed this frame with it: reaching here means it is
    // still open.
    carregando_ = false;
    if (nomes) {
      aqui_ = std::move(caminho);
      pastas_ = std::move(*nomes);
    } else {
      erro_ = falha;
    }
    desenhar();
  }

  GtkWidget* linha(const char* nome, const char* icone, const std::string& texto, bool mono, std::string destino) {
    GtkWidget* rotulo = nullptr;
    GtkWidget* b = gtk::botaoDeLinha(nome, icone, texto, &rotulo);
    if (mono) gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), "monospace");
    gtk::aoClicar(b, [this, destino = std::move(destino)] { ler(destino); });
    return b;
  }

  void desenhar() {
    gtk::definirTexto(caminho_, aqui_);
    gtk_widget_set_sensitive(atualizar_, !carregando_);
    gtk::esvaziar(corpo_);
    if (carregando_) {
      GtkWidget* roda = gtk_spinner_new();
      gtk_widget_set_name(roda, "pasta-remota-carregando");
      gtk_spinner_start(GTK_SPINNER(roda));
      gtk_box_pack_start(GTK_BOX(corpo_), roda, TRUE, TRUE, 24);
    } else if (!erro_.empty()) {
      GtkWidget* erro = gtk_label_new(erro_.c_str());
      gtk_widget_set_name(erro, "pasta-remota-erro");
      gtk_label_set_line_wrap(GTK_LABEL(erro), TRUE);
      gtk_label_set_justify(GTK_LABEL(erro), GTK_JUSTIFY_CENTER);
      gtk_box_pack_start(GTK_BOX(corpo_), erro, FALSE, FALSE, 24);
      GtkWidget* voltar = gtk_button_new_with_label(t("Voltar"));
      gtk_widget_set_name(voltar, "pasta-remota-voltar");
      gtk_widget_set_halign(voltar, GTK_ALIGN_CENTER);
      gtk::aoClicar(voltar, [this] { ler(_acima(aqui_)); });
      gtk_box_pack_start(GTK_BOX(corpo_), voltar, FALSE, FALSE, 0);
    } else {
      if (aqui_ != "/")
        gtk_box_pack_start(GTK_BOX(corpo_), linha("pasta-remota-acima", "go-up-symbolic", "..", true, _acima(aqui_)),
                           FALSE, FALSE, 0);
      for (const auto& nome : pastas_)
        gtk_box_pack_start(GTK_BOX(corpo_), linha("pasta-remota-item", "folder-symbolic", nome, false, _juntar(aqui_, nome)),
                           FALSE, FALSE, 0);
    }
    gtk_widget_show_all(corpo_);
    if (pastas_.empty() && erro_.empty() && !carregando_)
      gtk::definirTexto(situacao_, t("Nenhuma subpasta aqui."));
    else
      gtk::definirTexto(situacao_, std::to_string(pastas_.size()) + " " + t("pastas"));
  }

  ClienteSftp& sftp_;
  std::string aqui_;
  std::string titulo_;
  std::function<void(std::string)> escolher_;
  std::function<void()> fechar_;
  std::vector<std::string> pastas_;
  bool carregando_ = true;
  bool lido_ = false;
  std::string erro_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* atualizar_ = nullptr;
  GtkWidget* caminho_ = nullptr;
  GtkWidget* corpo_ = nullptr;
  GtkWidget* situacao_ = nullptr;
  base::EscopoDeTarefas tarefas_;
};

} // namespace

GtkWidget* _navegador(ClienteSftp& sftp, std::string inicio, std::string titulo,
                      std::function<void(std::string)> escolher, std::function<void()> fechar) {
  auto* n = new _Navegador(sftp, std::move(inicio), std::move(titulo), std::move(escolher), std::move(fechar));
  return n->construir();
}

} // namespace pasta_remota

base::Tarefa<std::optional<std::string>> escolherPastaRemota(GtkWidget* tela, ClienteSsh& cliente, std::string inicio,
                                                             std::string titulo) {
  auto vivo = std::make_shared<gtk::WidgetVivo>(tela);
  std::unique_ptr<ClienteSftp> sftp;
  try {
    const auto& abrir = CacheSftpDaConversa::instance().abrirCanal;
    if (!abrir) throw std::runtime_error(t("Esta conexão não abre arquivos remotos."));
    auto abrindo = abrir(cliente);
    sftp = co_await std::move(abrindo);
    if (!sftp) throw std::runtime_error(t("Esta conexão não abre arquivos remotos."));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (vivo->naTela())
      avisarNoTopo(vivo->widget(), AvisoNoTopo{.texto = std::string(t("Não consegui abrir os arquivos:")) + " " + e.what()});
    co_return std::nullopt;
  }
  if (!vivo->naTela()) {
    sftp->fechar();
    co_return std::nullopt;
  }
  ClienteSftp& canal = *sftp;
  largura::ConstrutorDeEscolha<std::string> construir = [&canal, inicio, titulo](std::function<void(std::string)> escolher,
                                                                                 std::function<void()> fechar) {
    return pasta_remota::_navegador(canal, inicio, titulo, std::move(escolher), std::move(fechar));
  };
  auto painel = largura::escolherNoPainel<std::string>(
      std::move(construir), largura::OpcoesDoPainel{.largura = 520, .altura = 560, .dispensavel = true, .nome = "pasta-remota-painel"});
  std::optional<std::string> escolhida = co_await std::move(painel);
  // The browser and its reads are gone with the panel by now.
  try {
    sftp->fechar();
  } catch (const std::exception& e) {
    g_debug("[terminal] subcanal SFTP do navegador não fechou: %s", e.what());
  }
  co_return escolhida;
}

} // namespace zerezi
