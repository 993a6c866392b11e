#include "ui/mensagem/video/video_gerado.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/estado/familias/midias_da_biblioteca.hpp"
#include "app/video/cliente_do_video.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/message.hpp"
#include "textos/idioma.hpp"
#include "ui/mensagem/estilo_da_mensagem.hpp"
#include "ui/mensagem/video/video_gerado_privado.hpp"

namespace fs = std::filesystem;

namespace zerezi {

using Json = nlohmann::ordered_json;

namespace video {

namespace {

bool arquivoExiste(const std::optional<std::string>& caminho) {
  std::error_code ec;
  return caminho && !caminho->empty() && fs::is_regular_file(*caminho, ec);
}

void pararRelogio(EstadoDoCartao& e) {
  if (e.relogio) g_source_remove(e.relogio);
  e.relogio = 0;
  e.relogioAtivo = false;
}

gboolean aCada3s(gpointer d) {
  auto* e = static_cast<EstadoDoCartao*>(d);
  consultar(*e);
  return e->relogioAtivo ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void iniciarRelogio(EstadoDoCartao& e) {
  pararRelogio(e);
  e.relogioAtivo = true;
  if (!e.manual) e.relogio = g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, 3, aCada3s, &e, [](gpointer d) {
    static_cast<EstadoDoCartao*>(d)->relogio = 0;
  });
}

void mesclar(Json& info, const Json& resposta) {
  for (auto it = resposta.begin(); it != resposta.end(); ++it) info[it.key()] = it.value();
}

bool sensivel(const Json& info) { return booleano(info, "sensivel", false); }

base::Tarefa<void> gravar(EstadoDoCartao* e, std::optional<ContentPart> copia) {
  try {
    ContentPart parte = ContentPart::videoGerado(e->info, e->local, sensivel(e->info));
    std::optional<std::string> capa;
    if (e->local) capa = capaDoVideo(*e->local);
    auto atualizar = midiasDaBiblioteca(*e->estado).atualizarVideoGerado(e->mensagem, parte, capa, copia);
    co_await std::move(atualizar);
    for (auto& p : e->mensagem.parts)
      if (p.type() == "video_gerado" && p.text() == parte.text()) p = parte;
    if (copia) e->mensagem.parts.push_back(*copia);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& erro) {
    g_debug("[video] gravar: %s", erro.what());
  }
}

base::Tarefa<void> baixar(EstadoDoCartao* e) {
  if (e->baixando) co_return;
  e->baixando = true;
  reconstruir(*e);
  try {
    std::optional<std::string> nuvem;
    if (auto c = texto(e->info, "cloud_id"); !c.empty()) nuvem = c;
    auto download = e->cliente.baixar(e->id, nuvem);
    auto caminho = co_await std::move(download);
    if (!caminho) {
      e->erro = t("Não consegui baixar o vídeo agora.");
    } else {
      e->local = caminho;
      pararRelogio(*e);
      std::error_code ec;
      auto tamanho = fs::file_size(*caminho, ec);
      ContentPart::Campos d;
      d.type = "doc";
      d.path = *caminho;
      d.mime = "video/mp4";
      d.nome = nomeDoVideoGerado(e->id);
      if (!ec) d.tamanho = static_cast<std::int64_t>(tamanho);
      d.lido = false;
      d.sensitive = sensivel(e->info);
      d.storage = "local";
      auto registro = gravar(e, ContentPart(std::move(d)));
      co_await std::move(registro);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& erro) {
    g_debug("[video] baixar: %s", erro.what());
    e->erro = t("Não consegui baixar o vídeo agora.");
  }
  e->baixando = false;
  reconstruir(*e);
}

base::Tarefa<void> consultarJa(EstadoDoCartao* e) {
  try {
    const std::string estado = texto(e->info, "estado");
    if (estado == "pronto" && !texto(e->info, "cloud_id").empty()) {
      pararRelogio(*e);
      auto download = baixar(e);
      co_await std::move(download);
      e->consultando = false;
      co_return;
    }
    auto pedido = e->cliente.estado(e->id);
    auto resposta = co_await std::move(pedido);
    if (!resposta) {
      e->consultando = false;
      co_return;
    }
    if (resposta->contains("falha")) {
      if (numero(*resposta, "status") == 404.0) {
        e->info["estado"] = "expirado";
        e->info["fase"] = "expirado";
        pararRelogio(*e);
        reconstruir(*e);
      }
      e->consultando = false;
      co_return;
    }
    const bool mudou = texto(*resposta, "estado") != estado || texto(*resposta, "fase") != texto(e->info, "fase");
    mesclar(e->info, *resposta);
    // A refused action keeps its message until the job itself moves on.
    if (mudou) e->erro.clear();
    reconstruir(*e);
    if (mudou && videoTerminou(e->info)) {
      auto registro = gravar(e, std::nullopt);
      co_await std::move(registro);
    }
    if (texto(e->info, "estado") == "pronto" && !e->local) {
      auto download = baixar(e);
      co_await std::move(download);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& erro) {
    g_debug("[video] consulta: %s", erro.what());
  }
  e->consultando = false;
}

} // namespace

void consultar(EstadoDoCartao& e) {
  if (e.consultando) return;
  if (videoTerminou(e.info) && (texto(e.info, "estado") != "pronto" || e.local)) {
    pararRelogio(e);
    return;
  }
  e.consultando = true;
  e.tarefas.disparar(consultarJa(&e), "consultar um vídeo gerado");
}

base::Tarefa<void> agir(EstadoDoCartao* e, bool cancelar) {
  e->erro.clear();
  try {
    auto pedido = cancelar ? e->cliente.cancelar(e->id) : e->cliente.repetir(e->id);
    auto resposta = co_await std::move(pedido);
    if (!resposta) co_return;
    if (resposta->contains("falha")) {
      e->erro = texto(*resposta, "falha");
      reconstruir(*e);
      co_return;
    }
    mesclar(e->info, *resposta);
    reconstruir(*e);
    auto registro = gravar(e, std::nullopt);
    co_await std::move(registro);
    if (!videoTerminou(e->info)) iniciarRelogio(*e);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::invalid_argument& erro) {
    e->erro = erro.what();
    reconstruir(*e);
  } catch (const std::exception&) {
    e->erro = t("Sem conexão com o servidor. Tente de novo.");
    reconstruir(*e);
  }
}

EstadoDoCartao::~EstadoDoCartao() {
  if (relogio) g_source_remove(relogio);
}

} // namespace video

std::string relogioDoVideo(std::int64_t segundos) {
  return minutosESegundos(std::clamp<std::int64_t>(segundos, 0, 359999));
}

GtkWidget* CartaoDoVideo(AppState& estado, const Message& mensagem, const ContentPart& parte,
                         OpcoesDoCartaoDoVideo opcoes) {
  instalarEstiloDaMensagem();
  auto* e = new video::EstadoDoCartao(estado, mensagem);
  e->opcoes = std::move(opcoes);
  e->manual = e->opcoes.relogioManual;
  e->info = parte.infoDoVideo();
  e->id = parte.text().value_or(video::texto(e->info, "id"));
  e->criadoEm = g_get_real_time() / G_USEC_PER_SEC;
  if (video::arquivoExiste(parte.path())) {
    e->local = parte.path();
  } else {
    const std::string nome = nomeDoVideoGerado(e->id);
    for (const auto& p : mensagem.parts) {
      if (p.type() == "doc" && p.nome() == nome && video::arquivoExiste(p.path())) {
        e->local = p.path();
        break;
      }
    }
  }
  e->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(e->raiz, ("video-" + e->id).c_str());
  gtk_widget_set_halign(e->raiz, GTK_ALIGN_START);
  g_object_set_data_full(G_OBJECT(e->raiz), "estado-do-video", e,
                         [](gpointer d) { delete static_cast<video::EstadoDoCartao*>(d); });
  if (!idDeVideoValido(e->id)) {
    // A record the service did not make: shown, never asked about.
    e->erro = t("Este vídeo tem um identificador inválido.");
    video::reconstruir(*e);
    return e->raiz;
  }
  video::reconstruir(*e);
  video::iniciarRelogio(*e);
  video::consultar(*e);
  return e->raiz;
}

bool tiqueDoCartaoDoVideo(GtkWidget* cartao) {
  auto* e = static_cast<video::EstadoDoCartao*>(g_object_get_data(G_OBJECT(cartao), "estado-do-video"));
  if (!e || !e->relogioAtivo) return false;
  video::consultar(*e);
  return e->relogioAtivo;
}

} // namespace zerezi
