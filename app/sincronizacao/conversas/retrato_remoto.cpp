// The local snapshot of a server conversation: the conversation record and
// all its messages, built from the server copy, keeping what only this
// computer knows, and written in one transaction.
#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include <gio/gio.h>

#include "app/chat/midias/imagem_remota.hpp"
#include "app/estado/app_state.hpp"
#include "app/estado/familias/aplicacao_remota.hpp"
#include "app/estado/familias/duplicadas.hpp"
#include "app/sincronizacao/conversas/medido_local.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/documentos/documentos.hpp"
#include "data/banco/db.hpp"
#include "data/registros/provider_profile.hpp"
#include "data/registros/uri_leniente.hpp"
#include "dazudirs/conversa_da_conta.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "llm/ciclo/contexto_interno.hpp"
#include "sync/zi_vidu.hpp"

namespace fs = std::filesystem;

namespace zerezi {
namespace {

constexpr std::int64_t kPrimeiraPosicaoDeVideoLocal = -1000;

bool existeNoDisco(const std::optional<std::string>& caminho) {
  if (!caminho || caminho->empty()) return false;
  std::error_code ec;
  return fs::exists(*caminho, ec);
}

bool jaUsada(const std::vector<ContentPart>& usadas, const ContentPart& p) {
  return std::any_of(usadas.begin(), usadas.end(), [&](const ContentPart& u) { return u.mesmoObjeto(p); });
}

bool extensaoDeImagem(const std::string& nome) {
  const std::string e = Documentos::extensaoDe(nome);
  return e == "jpg" || e == "jpeg" || e == "png" || e == "webp" || e == "gif";
}

ContentPart comoImagemDaNuvem(const ZuCloudFile& f, const std::string& caminho, bool sensivel,
                              const std::optional<std::string>& fonteLocal) {
  ContentPart::Campos c;
  c.type = "image";
  c.path = caminho;
  c.mime = f.mime;
  c.remoteIndex = f.index;
  c.cloudId = f.id;
  c.sensitive = sensivel;
  c.storage = "cloud";
  if (fonteLocal && !fonteLocal->empty()) c.fonte = fonteLocal;
  c.nome = f.name;
  return ContentPart(std::move(c));
}

std::string textoSemMarcasDeImagem(std::string texto, const std::map<std::int64_t, ContentPart>& colhidas) {
  static const base::Regex marca(R"((^|\n)\[imagem\]\s*(?=\n|$))");
  texto = base::aparar(marca.substituir(texto, ""));
  std::vector<std::string> fontes;
  for (const auto& [pos, p] : colhidas) {
    if (p.fonte() && !p.fonte()->empty() && analisarUri(*p.fonte())) fontes.push_back(*p.fonte());
  }
  if (!fontes.empty()) texto = base::aparar(imagem_compacta::textoSemAImagemAnexada(texto, fontes));
  return texto;
}

// One server message as a local message. Files are made available one by
// one; a file that cannot be is logged and left out.
struct ConstrutorDoRetrato {
  AppState& s;
  std::optional<ProviderProfile> perfil;
  std::optional<ZiVidu> cliente;
  // A local image compared with several cloud files is read once.
  imagem_compacta::SomasDosArquivos somas;

  base::Tarefa<ZiVidu*> clienteDeDownload() {
    if (!cliente) {
      if (!perfil) throw std::runtime_error("sem provedor da conta para baixar");
      auto leitura = s.keyOf(perfil->id());
      std::string chave = co_await std::move(leitura);
      cliente.emplace(perfil->baseUrl, chave, ZiVidu::limitePadrao);
    }
    co_return &*cliente;
  }

  base::Tarefa<std::optional<ContentPart>> arquivoDaNuvem(const ZuCloudFile& f, const Message* local,
                                                          std::vector<ContentPart>& usadas) {
    std::optional<std::string> caminho;
    bool sensivelLocal = false;
    std::optional<std::string> fonteLocal;
    if (local) {
      for (const auto& p : local->parts) {
        if (p.cloudId() == f.id && existeNoDisco(p.path())) {
          caminho = p.path();
          sensivelLocal = p.sensitive();
          fonteLocal = p.fonte();
          break;
        }
      }
      if (!caminho && f.isImage) {
        if (auto copia = imagem_compacta::copiaLocalDaMesmaImagem(local->parts, usadas, f.size, f.sha256, somas)) {
          usadas.push_back(*copia);
          caminho = copia->path();
          sensivelLocal = copia->sensitive();
          fonteLocal = copia->fonte();
        }
      }
    }
    if (!caminho) {
      auto obter = clienteDeDownload();
      ZiVidu* c = co_await std::move(obter);
      auto baixar = c->downloadFile(f.id);
      std::string bytes = co_await std::move(baixar);
      auto guardar = Documentos::guardarDaNuvem(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), f.id, f.name);
      caminho = co_await std::move(guardar);
    }
    const bool sensivel = sensivelLocal || f.sensitive;
    if (f.isImage && extensaoDeImagem(f.name)) co_return comoImagemDaNuvem(f, *caminho, sensivel, fonteLocal);

    auto ler = Documentos::ler(*caminho);
    Documentos::Leitura leitura = co_await std::move(ler);
    const bool lido = !leitura.motivo && !base::aparar(leitura.texto).empty();
    if (lido) {
      GError* erro = nullptr;
      const std::string destino = *caminho + ".txt";
      if (!g_file_set_contents(destino.c_str(), leitura.texto.data(), static_cast<gssize>(leitura.texto.size()),
                               &erro)) {
        g_debug("[biblioteca] nao guardei o texto de %s: %s", f.id.c_str(), erro ? erro->message : "");
        g_clear_error(&erro);
      }
    }
    ContentPart::Campos c;
    c.type = "doc";
    c.path = caminho;
    c.mime = f.mime;
    c.nome = f.name;
    c.tamanho = f.size;
    c.lido = lido;
    c.motivo = leitura.motivo;
    c.remoteIndex = f.index;
    c.cloudId = f.id;
    c.sensitive = sensivel;
    c.storage = "cloud";
    co_return ContentPart(std::move(c));
  }

  base::Tarefa<Message> mensagem(const ZuConversation& conversa, const ZuMessage& zm, std::size_t i,
                                 const Conversation& c, const std::string& id, const std::string& papel,
                                 const Message* local) {
    std::map<std::int64_t, ContentPart> colhidas;
    std::vector<ContentPart> usadas;

    for (std::size_t j = 0; j < zm.images.size(); ++j) {
      const std::int64_t pos = j < zm.imageIndexes.size() ? zm.imageIndexes[j] : static_cast<std::int64_t>(j);
      auto guardada = imagem_compacta::cachearImagemRemota(zm.images[j]);
      if (!guardada) continue;
      const bool sensivel = j < zm.imageSensitive.size() && zm.imageSensitive[j];
      colhidas.insert_or_assign(pos, ContentPart::image(guardada->mime, guardada->path, std::nullopt, std::nullopt,
                                                        std::nullopt, pos, sensivel, "local"));
    }

    for (const auto& f : zm.files) {
      if (f.video) continue;
      try {
        auto materializar = arquivoDaNuvem(f, local, usadas);
        std::optional<ContentPart> parte = co_await std::move(materializar);
        if (parte) colhidas.insert_or_assign(f.index, std::move(*parte));
      } catch (const std::exception& e) {
        g_debug("[biblioteca] nao materializei %s: %s", f.id.c_str(), e.what());
      }
    }

    for (const auto& f : zm.files) {
      if (!f.video) continue;
      const nlohmann::json video = nlohmann::json::parse(*f.video, nullptr, false);
      std::string idDoVideo;
      if (video.is_object() && video.contains("id") && video["id"].is_string()) idDoVideo = video["id"].get<std::string>();
      const bool jaAqui = local && std::any_of(local->parts.begin(), local->parts.end(), [&](const ContentPart& p) {
                            return p.type() == "video_gerado" && p.text().value_or("") == idDoVideo;
                          });
      if (jaAqui) continue;
      ContentPart::Campos v;
      v.type = "video_gerado";
      v.text = idDoVideo;
      v.motivo = infoDoVideoSincronizado(video.is_object() ? video : nlohmann::json::object(), f).dump();
      v.mime = "video/mp4";
      v.sensitive = f.sensitive;
      v.storage = "local";
      colhidas.insert_or_assign(f.index, ContentPart(std::move(v)));
    }

    for (std::int64_t pos : zm.deletedMedia) {
      ContentPart::Campos d;
      d.type = "media_deleted";
      d.remoteIndex = pos;
      d.storage = "local";
      colhidas.insert_or_assign(pos, ContentPart(std::move(d)));
    }

    if (local) {
      std::int64_t k = 0;
      for (const auto& p : local->parts) {
        if ((p.type() != "image" && p.type() != "doc") || p.naNuvem() || jaUsada(usadas, p)) continue;
        colhidas.insert_or_assign(p.remoteIndex().value_or(k), p);
        ++k;
      }
      if (colhidas.empty()) {
        k = 0;
        for (const auto& p : local->parts) {
          if (p.type() != "image" && p.type() != "doc") continue;
          colhidas.insert_or_assign(p.remoteIndex().value_or(k), p);
          ++k;
        }
      }
      k = 0;
      for (const auto& p : local->parts) {
        if (p.type() != "video_gerado") continue;
        colhidas.insert_or_assign(kPrimeiraPosicaoDeVideoLocal + k, p);
        ++k;
      }
    }

    std::string texto = colhidas.empty() ? zm.content : textoSemMarcasDeImagem(zm.content, colhidas);
    std::vector<ContentPart> partes;
    if (!texto.empty()) partes.push_back(ContentPart::text(texto));
    for (auto& [pos, p] : colhidas) partes.push_back(p);
    for (const auto& p : zm.metadataParts) partes.push_back(p);

    const std::int64_t quando =
        static_cast<std::int64_t>(i) + (zm.createdAt > 0 ? zm.createdAt * 1000 : c.createdAt);
    Message m(id, c.id(), papel, std::move(partes), quando, c.updatedAt);
    if (!zm.parentId.empty()) m.parentId = conversa.id + ":" + zm.parentId;
    else if (local) m.parentId = local->parentId;
    m.model = zm.model;
    m.sources = zm.sources;
    m.status = "completed";
    m.syncState = "synced";
    preservarMetadadosLocais(m, local);
    co_return m;
  }
};

} // namespace

base::Tarefa<void> AplicacaoRemota::_gravarRemotaUmaVez(const ProviderProfile* provedor, ZuConversation conversa) {
  auto& s = app();
  std::optional<ProviderProfile> perfil;
  if (provedor) perfil = *provedor;

  if (s._conversaRemotaFoiApagada(conversa)) co_return;
  auto desmarcar = s._desmarcarRemotaAusente(conversa.id);
  co_await std::move(desmarcar);
  auto busca = _localDaRemota(conversa);
  std::optional<Conversation> gemea = co_await std::move(busca);
  if (gemea && !gemea->sincroniza) co_return;
  if (gemea && gemea->remoteId == conversa.id && gemea->revision >= conversa.revision) co_return;

  const bool clienteDeDazudir = conversa_da_conta::ehConversaDeDazudir(conversa.clientId);
  const bool deDazudir = clienteDeDazudir || (gemea && gemea->origem == "dazudir");
  if (clienteDeDazudir && !gemea) {
    if (DazudirsEstado::instance().legadoJaJuntado(conversa.clientId, conversa.revision)) co_return;
    auto jaHa = s.db.getConversation(conversa.clientId);
    std::optional<Conversation> existente = co_await std::move(jaHa);
    if (existente) {
      g_debug("[sync] %s: conversa de Dazudir já está aqui", conversa.id.c_str());
      co_return;
    }
  }
  if (gemea && s._conversaOcupada(gemea->id())) {
    g_debug("[sync] %s respondendo agora; retrato adiado", conversa.id.c_str());
    co_return;
  }

  const std::string idLocal = gemea ? gemea->id() : clienteDeDazudir ? conversa.clientId : AppState::newId();
  std::string modelo;
  if (gemea && !base::aparar(gemea->model).empty()) modelo = gemea->model;
  else if (!conversa.model.empty()) modelo = conversa.model;
  else if (perfil) modelo = perfil->model;
  Conversation c(idLocal, s.contaDasConversas(), gemea ? gemea->providerId : perfil ? perfil->id() : std::string(),
                 modelo, conversa.title, conversa.createdAt * 1000, conversa.updatedAt * 1000);
  c.remoteId = conversa.id;
  c.revision = conversa.revision;
  c.syncState = "synced";
  c.pinned = gemea ? gemea->pinned : conversa.pinned;
  if (gemea) {
    c.systemPrompt = gemea->systemPrompt;
    c.temperature = gemea->temperature;
    c.tituladaPorIa = gemea->tituladaPorIa;
    c.thinking = gemea->thinking;
    c.web = gemea->web;
    c.webMode = gemea->webMode;
    c.vision = gemea->vision;
    c.sincroniza = gemea->sincroniza;
  }
  c.zu = (gemea && gemea->zu) || s.conversasZuDoEspaco.contains(conversa.id) ||
         (s.podeZu() && conversa.clientId.empty());
  if (gemea) c.projeto = gemea->projeto;
  else if (auto it = s.projetosDoEspaco.find(conversa.id); it != s.projetosDoEspaco.end()) c.projeto = it->second;
  c.codigo = codigoAoReconstruir(c.zu, c.projeto);
  c.origem = deDazudir ? "dazudir" : origemAoReconstruir(gemea ? gemea->origem : "", conversa.origem);
  c.origemRemota = origemRemotaAoReconstruir(conversa.clientId, idLocal, conversa.id, gemea ? gemea->origemRemota : "");

  auto lerLocais = s.db.listMessages(idLocal);
  std::vector<Message> locais = co_await std::move(lerLocais);
  MedidoLocal medido(locais);
  ConstrutorDoRetrato construtor{s, perfil, std::nullopt, {}};
  std::vector<Message> mensagens;
  for (std::size_t i = 0; i < conversa.messages.size(); ++i) {
    const ZuMessage& zm = conversa.messages[i];
    if (mensagemDeContextoInterno(zm.content)) continue;
    if (base::aparar(zm.content).empty() && zm.metadataParts.empty() && zm.images.empty() && zm.files.empty() &&
        zm.deletedMedia.empty())
      continue;
    const std::string id = conversa.id + ":" + zm.id;
    const std::string papel = zm.role == "assistant" ? "assistant" : "user";
    const Message* local = medido.casar(id, papel);
    auto montar = construtor.mensagem(conversa, zm, i, c, id, papel, local);
    mensagens.push_back(co_await std::move(montar));
  }

  // The build waited on disk and network: what happened meanwhile wins.
  if (s._conversaOcupada(idLocal) || s._conversaRemotaFoiApagada(conversa)) co_return;
  auto reler = s.db.getConversation(idLocal);
  std::optional<Conversation> agora = co_await std::move(reler);
  if (agora && !agora->sincroniza) co_return;
  if (agora && agora->remoteId == conversa.id && agora->revision >= conversa.revision) co_return;

  const auto porData = [](const Message& a, const Message& b) { return a.createdAt < b.createdAt; };
  if (deDazudir) {
    auto lerDeNovo = s.db.listMessages(idLocal);
    std::vector<Message> atuais = co_await std::move(lerDeNovo);
    for (auto& m : conversa_da_conta::locaisDaDazudirQueFicam(atuais, mensagens)) mensagens.push_back(std::move(m));
    std::stable_sort(mensagens.begin(), mensagens.end(), porData);
  }

  // A plan approved here that the server does not know yet keeps its turn.
  std::set<std::string> planosDoServidor;
  std::set<std::string> idsDoRetrato;
  for (const auto& m : mensagens) {
    idsDoRetrato.insert(m.id());
    for (const auto& p : m.parts)
      if (p.type() == "plano_aprovado") planosDoServidor.insert(p.text().value_or(""));
  }
  auto primeira = std::find_if(locais.begin(), locais.end(), [&](const Message& m) {
    return m.role == "user" && std::any_of(m.parts.begin(), m.parts.end(), [&](const ContentPart& p) {
             return p.type() == "plano_aprovado" && !planosDoServidor.contains(p.text().value_or(""));
           });
  });
  if (primeira != locais.end()) {
    for (auto it = primeira; it != locais.end(); ++it)
      if (!idsDoRetrato.contains(it->id())) mensagens.push_back(*it);
    std::stable_sort(mensagens.begin(), mensagens.end(), porData);
  }

  auto escrita = s.db.replaceConversationSnapshot(c, std::move(mensagens));
  co_await std::move(escrita);
  planoDaConversa(s).recuperarPlanosAprovadosDepois(idLocal);
  if (clienteDeDazudir) DazudirsEstado::instance().conversaDaContaChegou(idLocal);
}

base::Tarefa<std::optional<Conversation>> AplicacaoRemota::_gemeaPendente(ZuConversation conversa) {
  auto& s = app();
  std::string primeiraFala;
  for (const auto& m : conversa.messages) {
    if (m.role != "user") continue;
    primeiraFala = base::aparar(m.content);
    if (!primeiraFala.empty()) break;
  }
  if (primeiraFala.empty()) co_return std::nullopt;
  const std::string dono = s.contaDasConversas();
  const std::int64_t quando = conversa.createdAt * 1000;
  constexpr std::int64_t kJanela = 600000;
  auto listar = s.db.listPendentesDeVinculo(dono, quando - 86400000);
  std::vector<Conversation> pendentes = co_await std::move(listar);
  std::vector<Conversation> achadas;
  for (auto& p : pendentes) {
    if (p.createdAt > quando + kJanela || !podeSerGemeaPendente(p, dono)) continue;
    auto ler = s.db.listMessages(p.id());
    std::vector<Message> falas = co_await std::move(ler);
    auto primeira = std::find_if(falas.begin(), falas.end(),
                                 [](const Message& m) { return m.role == "user" && !m.text().empty(); });
    if (primeira == falas.end() || std::llabs(primeira->createdAt - quando) > kJanela) continue;
    if (mesmasFalas(primeira->text(), primeiraFala)) achadas.push_back(std::move(p));
  }
  if (achadas.size() != 1) co_return std::nullopt;
  g_debug("[sync] %s sem client_id casou com a conversa local", conversa.id.c_str());
  co_return std::move(achadas.front());
}

} // namespace zerezi
