#include "app/estado/familias/midias_da_biblioteca.hpp"

#include <filesystem>
#include <fstream>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/chat/midias/guardar_imagem_gerada.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronia_de_conversas.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "core/ferramentas/executor/midia_da_acao.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"

namespace fs = std::filesystem;

namespace zerezi {

namespace {

using nlohmann::json;
using Envio = std::function<base::Tarefa<json>(std::optional<std::int64_t>)>;


// On 409 the server copy is read once and the request goes again with its revision.
base::Tarefa<json> comRevisao(const ZiVidu& cliente, std::string idServidor, std::optional<std::int64_t> revisao,
                              Envio enviar) {
  bool conflito = false;
  try {
    auto primeiro = enviar(revisao);
    auto r = co_await std::move(primeiro);
    co_return r;
  } catch (const LlmException& e) {
    if (e.status() != 409) throw;
    conflito = true;
  }
  (void)conflito;
  auto leitura = cliente.get(idServidor);
  auto servidor = co_await std::move(leitura);
  auto segundo = enviar(servidor.revision);
  auto r = co_await std::move(segundo);
  co_return r;
}

std::optional<std::int64_t> statusDe(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const LlmException& x) {
    return x.status() ? std::optional<std::int64_t>(*x.status()) : std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
}

std::string lerBase64(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (!f.eof() && f.fail()) throw std::runtime_error("não consegui ler o arquivo");
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r(b);
  g_free(b);
  return r;
}

// Removes the Markdown image links to `endereco` (any suffix after it up to
// the closing parenthesis), then squeezes the blank lines left behind.
std::string semImagemDoEndereco(const std::string& texto, const std::string& endereco) {
  std::string r;
  std::size_t i = 0;
  while (i < texto.size()) {
    auto inicio = texto.find("![", i);
    if (inicio == std::string::npos) break;
    auto fechaAlt = texto.find(']', inicio + 2);
    bool removido = false;
    if (fechaAlt != std::string::npos && fechaAlt + 1 < texto.size() && texto[fechaAlt + 1] == '(') {
      auto j = fechaAlt + 2;
      while (j < texto.size() && (texto[j] == ' ' || texto[j] == '\t' || texto[j] == '\n')) ++j;
      if (texto.compare(j, endereco.size(), endereco) == 0) {
        auto fecha = texto.find(')', j + endereco.size());
        if (fecha != std::string::npos) {
          r.append(texto, i, inicio - i);
          i = fecha + 1;
          removido = true;
        }
      }
    }
    if (!removido) {
      r.append(texto, i, inicio + 2 - i);
      i = inicio + 2;
    }
  }
  r.append(texto, std::min(i, texto.size()), std::string::npos);
  std::string s;
  int quebras = 0;
  for (char c : r) {
    quebras = c == '\n' ? quebras + 1 : 0;
    if (quebras <= 2) s += c;
  }
  return base::aparar(s);
}

ItemDaBiblioteca* itemDe(std::vector<ItemDaBiblioteca>& itens, const std::string& mensagemId, int indice) {
  for (auto& it : itens) {
    if (it.mensagemId == mensagemId && it.indice == indice) return &it;
  }
  return nullptr;
}

} // namespace

struct MidiasDaBiblioteca::Destino {
  std::string id;
  std::optional<std::int64_t> revisao; // only for the conversation's own server id
};

std::optional<std::string> MidiasDaBiblioteca::_idDaMensagemNoServidor(const std::string& idLocal,
                                                                       const std::string& idServidor) {
  const std::string prefixo = idServidor + ":";
  if (!idServidor.empty() && idLocal.starts_with(prefixo) && idLocal.size() > prefixo.size())
    return idLocal.substr(prefixo.size());
  return std::nullopt;
}

void MidiasDaBiblioteca::_falhar(std::string texto) {
  nucleo(app()).erro = std::move(texto);
  nucleo(app()).notifyListeners();
}

base::Tarefa<std::optional<ZiVidu>> MidiasDaBiblioteca::_cliente() {
  const ProviderProfile* p = sincronizacaoDaConta(app()).syncProvider();
  if (!p) co_return std::nullopt;
  const std::string base = p->baseUrl;
  auto leitura = provedoresEMotores(app()).keyOf(p->id());
  std::string chave = co_await std::move(leitura);
  co_return ZiVidu(base, chave, std::chrono::milliseconds(20000));
}

base::Tarefa<std::optional<MidiasDaBiblioteca::Destino>> MidiasDaBiblioteca::_destino(const ZiVidu& cliente,
                                                                                      const Conversation& conversa) {
  if (conversa.remoteId && !base::aparar(*conversa.remoteId).empty()) {
    Destino d{*conversa.remoteId, std::nullopt};
    if (conversa.revision > 0) d.revisao = conversa.revision;
    co_return d;
  }
  auto pedido = cliente.vinculoConfirmado(conversa.id());
  auto vinculo = co_await std::move(pedido);
  if (!vinculo || vinculo->empty()) co_return std::nullopt;
  co_return Destino{*vinculo, std::nullopt};
}

base::Tarefa<bool> MidiasDaBiblioteca::excluirMidiasDaBiblioteca(std::vector<ItemDaBiblioteca> itens) {
  auto& s = app();
  if (itens.empty()) co_return true;
  std::vector<std::pair<std::string, std::vector<const ItemDaBiblioteca*>>> grupos;
  for (const auto& it : itens) {
    auto g = std::find_if(grupos.begin(), grupos.end(), [&](const auto& x) { return x.first == it.conversaId; });
    if (g == grupos.end()) {
      grupos.push_back({it.conversaId, {}});
      g = std::prev(grupos.end());
    }
    g->second.push_back(&it);
  }

  for (const auto& [conversaId, doGrupo] : grupos) {
    auto leitura = nucleo(s).db.getConversation(conversaId);
    auto conversa = co_await std::move(leitura);
    if (!conversa || !conversa->sincroniza) continue; // not synced: only deleted here
    if (!sincronizacaoDaConta(app()).syncProvider()) {
      _falhar(t("Não apaguei a mídia: conecte a conta para confirmar a exclusão em todos os aparelhos."));
      co_return false;
    }
    std::exception_ptr falha;
    try {
      auto criar = _cliente();
      auto cliente = co_await std::move(criar);
      auto achar = _destino(*cliente, *conversa);
      auto destino = co_await std::move(achar);
      if (!destino) continue; // the service has no copy
      json lista = json::array();
      for (const auto* it : doGrupo) {
        lista.push_back({{"message_id", _idDaMensagemNoServidor(it->mensagemId, destino->id).value_or(it->mensagemId)},
                         {"index", it->indiceRemoto}});
      }
      const ZiVidu& z = *cliente;
      const std::string id = destino->id;
      Envio enviar = [&z, id, lista](std::optional<std::int64_t> revisao) { return z.deleteMedia(id, lista, revisao); };
      auto envio = comRevisao(z, id, destino->revisao, enviar);
      co_await std::move(envio);
    } catch (...) {
      falha = std::current_exception();
    }
    if (!falha) continue;
    auto status = statusDe(falha);
    if (status == 404 || status == 410) continue; // the server copy is gone
    _falhar(t("Não apaguei a mídia: a conta não confirmou. ") + textoDaFalha(falha));
    co_return false;
  }

  auto exclusao = nucleo(s).db.excluirMidiasDaBiblioteca(itens);
  auto soltos = co_await std::move(exclusao);
  // Only the library's own files; a path elsewhere (an attachment the
  // person picked from their folders) is never removed.
  auto apagar = [soltos] {
    for (const auto& caminho : soltos) {
      if (!biblioteca::dentroDasPastasDeMidia(caminho)) continue;
      std::error_code ec;
      if (!fs::exists(fs::symlink_status(caminho, ec))) continue;
      fs::remove(caminho, ec);
      if (ec) g_debug("[biblioteca] cache de mídia não removido: %s", ec.message().c_str());
    }
  };
  co_await base::emTrabalhador(std::move(apagar));

  if (nucleo(s).current) {
    for (const auto& [conversaId, doGrupo] : grupos) {
      if (conversaId != nucleo(s).current->id()) continue;
      auto recarga = nucleo(s).db.listMessages(conversaId);
      nucleo(s).messages = co_await std::move(recarga);
      break;
    }
  }
  nucleo(s).notifyListeners();
  co_return true;
}

base::Tarefa<bool> MidiasDaBiblioteca::adicionarArquivoNaNuvem(ItemDaBiblioteca item) {
  auto& s = app();
  auto leitura = nucleo(s).db.getConversation(item.conversaId);
  auto conversa = co_await std::move(leitura);
  if (!conversa || !sincronizacaoDaConta(app()).syncProvider() || !conversa->sincroniza) {
    _falhar(t("Entre na conta e ative a sincronia desta conversa para usar a nuvem."));
    co_return false;
  }
  const std::string caminho = item.caminho;
  auto medir = [caminho]() -> std::int64_t {
    std::error_code ec;
    if (caminho.empty() || !fs::is_regular_file(caminho, ec)) return -1;
    auto n = fs::file_size(caminho, ec);
    return ec ? -1 : static_cast<std::int64_t>(n);
  };
  std::int64_t tamanho = co_await base::emTrabalhador(std::move(medir));
  if (tamanho < 0 || !documentos::permitidoNaBiblioteca(item.nome) || tamanho > kMaximoNaNuvem) {
    _falhar(t("O arquivo local não existe ou não é permitido na Biblioteca."));
    co_return false;
  }
  auto criar = _cliente();
  auto cliente = co_await std::move(criar);
  std::optional<Destino> destino;
  std::exception_ptr falha;
  try {
    auto achar = _destino(*cliente, *conversa);
    destino = co_await std::move(achar);
  } catch (...) {
    falha = std::current_exception();
  }
  if (!falha && !destino) {
    _falhar(t("A conversa ainda está sincronizando. Tente novamente em instantes."));
    co_return false;
  }
  if (!falha) {
    try {
      auto ler = [caminho] { return lerBase64(caminho); };
      std::string conteudo = co_await base::emTrabalhador(std::move(ler));
      json arquivo = {{"name", item.nome}, {"mime", item.mime}, {"base64", std::move(conteudo)}};
      if (item.sensivel) arquivo["sensitive"] = true;
      json arquivos = json::array({std::move(arquivo)});
      const std::string mensagem = _idDaMensagemNoServidor(item.mensagemId, destino->id).value_or("");
      const std::string papel = item.origem == OrigemImagem::enviada ? "user" : "assistant";
      const ZiVidu& z = *cliente;
      const std::string id = destino->id;
      Envio enviar = [&z, id, arquivos, mensagem, papel](std::optional<std::int64_t> revisao) {
        return z.attachFiles(id, arquivos, mensagem, papel, revisao);
      };
      auto envio = comRevisao(z, id, destino->revisao, enviar);
      json resposta = co_await std::move(envio);
      auto enviados = resposta.find("uploaded");
      if (enviados == resposta.end() || !enviados->is_array() || enviados->empty() || !(*enviados)[0].is_object())
        throw std::runtime_error(t("a nuvem não confirmou o arquivo"));
      const json& primeiro = (*enviados)[0];
      auto idNuvem = primeiro.find("id");
      if (idNuvem == primeiro.end() || idNuvem->is_null()) throw std::runtime_error(t("a nuvem não confirmou o arquivo"));
      std::string cloudId = idNuvem->is_string() ? idNuvem->get<std::string>() : idNuvem->dump();
      std::optional<std::int64_t> indice;
      if (auto i = primeiro.find("index"); i != primeiro.end() && i->is_number()) indice = i->get<std::int64_t>();
      auto gravar = nucleo(s).db.atualizarStorageDaBiblioteca(item, indice, "cloud", cloudId);
      co_await std::move(gravar);
      auto sincronia = sincroniaDeConversas(s).sincronizar(1);
      co_await std::move(sincronia);
      nucleo(s).erro.reset();
      co_return true;
    } catch (...) {
      falha = std::current_exception();
    }
  }
  _falhar(t("Não enviei o arquivo para a nuvem: ") + textoDaFalha(falha));
  co_return false;
}

base::Tarefa<bool> MidiasDaBiblioteca::removerArquivoDaNuvem(ItemDaBiblioteca item) {
  auto& s = app();
  auto leitura = nucleo(s).db.getConversation(item.conversaId);
  auto conversa = co_await std::move(leitura);
  if (!conversa || !sincronizacaoDaConta(app()).syncProvider() || !item.cloudId || item.cloudId->empty())
    co_return false;
  std::exception_ptr falha;
  try {
    auto criar = _cliente();
    auto cliente = co_await std::move(criar);
    auto achar = _destino(*cliente, *conversa);
    auto destino = co_await std::move(achar);
    if (!destino) co_return false;
    json lista = json::array(
        {{{"message_id", _idDaMensagemNoServidor(item.mensagemId, destino->id).value_or(item.mensagemId)},
          {"index", item.indiceRemoto}}});
    const ZiVidu& z = *cliente;
    const std::string id = destino->id;
    Envio enviar = [&z, id, lista](std::optional<std::int64_t> revisao) { return z.deleteMedia(id, lista, revisao); };
    auto envio = comRevisao(z, id, destino->revisao, enviar);
    co_await std::move(envio);
    std::optional<std::int64_t> indice;
    if (item.indiceRemoto >= 0) indice = item.indiceRemoto;
    auto gravar = nucleo(s).db.atualizarStorageDaBiblioteca(item, indice, "local");
    co_await std::move(gravar);
    auto sincronia = sincroniaDeConversas(s).sincronizar(1);
    co_await std::move(sincronia);
    nucleo(s).erro.reset();
    co_return true;
  } catch (...) {
    falha = std::current_exception();
  }
  _falhar(t("Não retirei o arquivo da nuvem: ") + textoDaFalha(falha));
  co_return false;
}

base::Tarefa<bool> MidiasDaBiblioteca::alternarNuvemDaImagem(Message mensagem, int indice) {
  auto& s = app();
  auto lista =
      nucleo(s).db.listarImagensDaBiblioteca(sincronizacaoDaConta(s).contaDasConversas(), mensagem.conversationId, 200);
  auto pagina = co_await std::move(lista);
  ItemDaBiblioteca* item = itemDe(pagina.itens, mensagem.id(), indice);
  if (!item) {
    _falhar(t("Não encontrei este arquivo na Biblioteca desta conversa."));
    co_return false;
  }
  bool ok = false;
  if (item->naNuvem()) {
    auto tirar = removerArquivoDaNuvem(*item);
    ok = co_await std::move(tirar);
  } else {
    auto enviar = adicionarArquivoNaNuvem(*item);
    ok = co_await std::move(enviar);
  }
  if (ok && nucleo(s).current && nucleo(s).current->id() == mensagem.conversationId) {
    auto recarga = nucleo(s).db.listMessages(mensagem.conversationId);
    nucleo(s).messages = co_await std::move(recarga);
    nucleo(s).notifyListeners();
  }
  co_return ok;
}

base::Tarefa<bool> MidiasDaBiblioteca::salvarImagemSensivel(std::string conversaId, std::string link) {
  auto& s = app();
  GUri* uri = g_uri_parse(base::aparar(link).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) co_return false;
  const char* esquema = g_uri_get_scheme(uri);
  if (!esquema || g_ascii_strcasecmp(esquema, "https") != 0) {
    g_uri_unref(uri);
    co_return false;
  }
  GUri* semFragmento = g_uri_build(G_URI_FLAGS_NONE, g_uri_get_scheme(uri), g_uri_get_userinfo(uri),
                                   g_uri_get_host(uri), g_uri_get_port(uri), g_uri_get_path(uri),
                                   g_uri_get_query(uri), nullptr);
  gchar* texto = g_uri_to_string(semFragmento);
  const std::string fonte = texto ? texto : "";
  g_free(texto);
  g_uri_unref(semFragmento);
  g_uri_unref(uri);

  auto leitura = nucleo(s).db.listMessages(conversaId);
  auto mensagens = co_await std::move(leitura);
  Message* alvo = nullptr;
  for (auto it = mensagens.rbegin(); it != mensagens.rend() && !alvo; ++it) {
    if (it->role != "assistant") continue;
    for (const auto& p : it->parts) {
      if (p.type() == "text" && p.text() && p.text()->find(fonte) != std::string::npos) {
        alvo = &*it;
        break;
      }
    }
  }
  if (!alvo) co_return false;
  auto daFonte = [&]() -> const ContentPart* {
    for (const auto& p : alvo->parts) {
      if (p.type() == "image" && p.fonte() == fonte) return &p;
    }
    return nullptr;
  };
  if (!daFonte()) {
    auto baixar = guardarImagemGerada(fonte, true);
    auto salvo = co_await std::move(baixar);
    if (!salvo) {
      _falhar(t("Não consegui salvar: o link desta imagem já expirou ou a conexão caiu."));
      co_return false;
    }
    alvo->parts.push_back(ContentPart::image(salvo->mime, salvo->caminho, std::nullopt, fonte, std::nullopt,
                                             std::nullopt, true));
  }
  const ContentPart* imagem = daFonte();
  if (imagem && imagem->path() && !imagem->path()->empty()) {
    const std::string local = *imagem->path();
    const std::string mime = imagem->mime().value_or("");
    std::vector<AcaoDaIa> acoes;
    for (const auto& a : alvo->acoes) {
      auto campos = a.campos();
      for (auto& m : campos.midias) {
        if (m.fonte() != fonte) continue;
        m = MidiaDaAcao(local, mime.empty() ? m.mime() : mime, m.nome(), {.origem = m.origem(), .sensivel = true});
      }
      acoes.emplace_back(std::move(campos));
    }
    alvo->acoes = std::move(acoes);
  }
  for (auto& p : alvo->parts) {
    if (p.type() != "text" || !p.text()) continue;
    auto limpo = semImagemDoEndereco(*p.text(), fonte);
    if (limpo != *p.text()) p = ContentPart::text(std::move(limpo));
  }
  alvo->updatedAt = NucleoDoEstado::nowMs();
  auto gravar = nucleo(s).db.upsertMessage(*alvo);
  co_await std::move(gravar);
  if (nucleo(s).current && nucleo(s).current->id() == conversaId) {
    for (auto& m : nucleo(s).messages) {
      if (m.id() == alvo->id()) m = *alvo;
    }
  }
  nucleo(s).notifyListeners();
  co_return true;
}

base::Tarefa<void> MidiasDaBiblioteca::atualizarVideoGerado(Message mensagem, ContentPart video,
                                                            std::optional<std::string> capa,
                                                            std::optional<ContentPart> copiaDoDocumento) {
  auto& s = app();
  auto lugar = std::find_if(mensagem.parts.begin(), mensagem.parts.end(), [&](const ContentPart& p) {
    return p.type() == "video_gerado" && p.text() == video.text();
  });
  if (lugar == mensagem.parts.end()) co_return;
  *lugar = video;

  const std::string caminho = video.path().value_or("");
  if (!video.sensitive() && !caminho.empty() && capa) {
    try {
      auto info = video.infoDoVideo();
      std::string chamada;
      if (auto it = info.find("tool_call_id"); it != info.end() && it->is_string()) chamada = it->get<std::string>();
      int i = etapaDaMidiaGerada(mensagem.acoes, caminho, "video", chamada);
      if (i >= 0) {
        const std::string arquivo = *capa;
        auto ler = [arquivo]() -> std::optional<std::vector<std::uint8_t>> {
          std::error_code ec;
          if (!fs::is_regular_file(arquivo, ec)) return std::nullopt;
          auto n = fs::file_size(arquivo, ec);
          if (ec || n > static_cast<std::uintmax_t>(kMaximoDaCapa)) return std::nullopt;
          std::ifstream f(arquivo, std::ios::binary);
          return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        };
        auto bytes = co_await base::emTrabalhador(std::move(ler));
        if (bytes) {
          auto guardar = guardarPreviaDaAcao(std::move(*bytes), "image/webp");
          auto previa = co_await std::move(guardar);
          if (previa) {
            const std::string id = video.text().value_or("");
            MidiaDaAcao midia(caminho, "video/mp4", "video-" + id + ".mp4", {.miniatura = previa->fonte()});
            auto campos = mensagem.acoes[i].campos();
            std::erase_if(campos.midias, [&](const MidiaDaAcao& m) { return m.fonte() == caminho; });
            campos.midias.push_back(std::move(midia));
            mensagem.acoes[i] = AcaoDaIa(std::move(campos));
          }
        }
      }
    } catch (...) {
      // The preview is a nicety; the video itself is recorded regardless.
      LogLocal::instance().registrarFalha("previa_do_video_falhou");
    }
  }

  if (copiaDoDocumento) {
    auto leitura = nucleo(s).db.getConversation(mensagem.conversationId);
    auto conversa = co_await std::move(leitura);
    if (!conversa || !conversa->sincroniza || !sincronizacaoDaConta(app()).syncProvider()) {
      bool jaTem = std::any_of(mensagem.parts.begin(), mensagem.parts.end(), [&](const ContentPart& p) {
        return p.type() == "doc" && p.nome() == copiaDoDocumento->nome();
      });
      if (!jaTem) mensagem.parts.push_back(*copiaDoDocumento);
    }
  }
  auto gravar = nucleo(s).db.upsertMessage(mensagem);
  co_await std::move(gravar);
  nucleo(s).notifyListeners();
}

} // namespace zerezi
