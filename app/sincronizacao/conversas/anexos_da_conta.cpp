// The person's attachments kept as the account's cloud files.
#include <filesystem>
#include <system_error>

#include <glib.h>
#include <nlohmann/json.hpp>

#include <gio/gio.h>

#include "app/estado/familias/espelho_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/sincronizacao/conversas/espelho_da_conta_privado.hpp"
#include "base/json_campos.hpp"
#include "base/ouvivel.hpp"
#include "base/texto.hpp"
#include "core/documentos/documentos.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/message.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

using json = nlohmann::json;

namespace {

namespace campo = base::campo;

std::string ultimoSegmento(const std::string& caminho) {
  const auto barra = caminho.find_last_of("/\\");
  return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

bool emNuvem(const ContentPart& p) { return p.naNuvem(); }

ContentPart paraNuvem(const ContentPart& parte, const json& enviado) {
  const auto& a = parte.campos();
  ContentPart::Campos c;
  c.type = a.type;
  c.path = a.path;
  c.remoteIndex = campo::inteiro(enviado, "index");
  c.cloudId = campo::formaDeTexto(enviado, "id");
  c.storage = "cloud";
  // Both kinds keep the person's sensitive mark: a document must not lose it here.
  c.sensitive = a.sensitive;
  if (a.type == "image") {
    c.mime = a.mime && !a.mime->empty() ? *a.mime : "image/jpeg";
    c.fonte = a.fonte;
  } else {
    c.mime = a.mime && !a.mime->empty() ? *a.mime : "application/octet-stream";
    c.nome = a.nome && !a.nome->empty() ? *a.nome : ultimoSegmento(a.path.value_or(""));
    c.tamanho = a.tamanho ? a.tamanho : campo::inteiro(enviado, "size");
    if (!c.tamanho) c.tamanho = 0;
    c.lido = a.lido;
    c.motivo = a.motivo;
  }
  return ContentPart(std::move(c));
}

} // namespace

bool extensaoRecusadaNaNuvem(const std::string& extensao) { return documentos::extensaoRecusada(extensao); }

namespace {

std::string emBase64(const gchar* dados, gsize tamanho) {
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(dados), tamanho);
  std::string r = b ? b : "";
  g_free(b);
  return r;
}

} // namespace

base::Tarefa<LeituraDoAnexo> lerArquivoDoAnexo(std::string caminho) {
  auto ler = [caminho] {
    LeituraDoAnexo r;
    gchar* dados = nullptr;
    gsize tamanho = 0;
    GError* erro = nullptr;
    if (g_file_get_contents(caminho.c_str(), &dados, &tamanho, &erro)) {
      r.tamanho = tamanho;
      r.base64 = emBase64(dados, tamanho);
      g_free(dados);
    } else {
      r.erro = erro ? erro->message : "não li o arquivo";
      if (erro) g_error_free(erro);
    }
    return r;
  };
  LeituraDoAnexo r = co_await base::emTrabalhador(std::move(ler));
  co_return r;
}

void EspelhoDaConta::_trocarMensagemAberta(const Message& mensagem) {
  auto& s = app();
  if (!nucleo(s).current || nucleo(s).current->id() != mensagem.conversationId) return;
  for (auto& m : nucleo(s).messages) {
    if (m.id() == mensagem.id()) m = mensagem;
  }
  nucleo(s).notifyListeners();
}

base::Tarefa<void> EspelhoDaConta::_subirAnexosRecentes(ZiVidu cliente, Conversation conversa, std::string idRemoto,
                                                        std::optional<Message> mensagemAlvo,
                                                        std::string mensagemRemota) {
  auto& s = app();
  try {
    std::optional<Message> mensagem = std::move(mensagemAlvo);
    if (!mensagem) {
      auto lista = nucleo(s).db.listMessages(conversa.id());
      auto mensagens = co_await std::move(lista);
      for (auto it = mensagens.rbegin(); it != mensagens.rend(); ++it) {
        if (it->role == "user") {
          mensagem = *it;
          break;
        }
      }
    }
    if (!mensagem) co_return;

    json entradas = json::array();
    std::vector<std::size_t> posicoes;
    for (std::size_t i = 0; i < mensagem->parts.size(); ++i) {
      const auto& parte = mensagem->parts[i];
      if ((parte.type() != "image" && parte.type() != "doc") || emNuvem(parte)) continue;
      const auto caminho = base::aparar(parte.path().value_or(""));
      if (caminho.empty()) continue;
      auto nome = base::aparar(parte.nome().value_or(""));
      if (nome.empty()) nome = ultimoSegmento(caminho);
      if (extensaoRecusadaNaNuvem(Documentos::extensaoDe(nome))) continue;
      std::error_code ec;
      if (!std::filesystem::is_regular_file(caminho, ec)) continue;
      const auto tamanho = std::filesystem::file_size(caminho, ec);
      if (ec || tamanho < 1 || tamanho > static_cast<std::uintmax_t>(kMaiorAnexoNaNuvem)) continue;
      auto leitura = lerArquivoDoAnexo(caminho);
      auto lido = co_await std::move(leitura);
      if (!lido.base64 || lido.tamanho < 1 || lido.tamanho > static_cast<std::size_t>(kMaiorAnexoNaNuvem)) continue;
      json e = {{"name", nome},
                {"mime", parte.mime() && !parte.mime()->empty() ? *parte.mime() : Documentos::mimeDe(nome)},
                {"base64", std::move(*lido.base64)},
                {"client_index", i}};
      if (parte.sensitive()) e["sensitive"] = true;
      entradas.push_back(std::move(e));
      posicoes.push_back(i);
    }
    if (entradas.empty()) co_return;

    auto envio = cliente.attachFiles(idRemoto, std::move(entradas), mensagemRemota, mensagem->role);
    const json resposta = co_await std::move(envio);

    if (auto it = resposta.find("uploaded"); it != resposta.end() && it->is_array()) {
      for (std::size_t k = 0; k < it->size(); ++k) {
        const auto& enviado = (*it)[k];
        if (!enviado.is_object()) continue;
        std::optional<std::int64_t> pos = campo::inteiro(enviado, "client_index");
        if (!pos && k < posicoes.size()) pos = static_cast<std::int64_t>(posicoes[k]);
        if (!pos || *pos < 0 || *pos >= static_cast<std::int64_t>(mensagem->parts.size())) continue;
        if (campo::formaDeTexto(enviado, "id").empty()) continue;
        auto& parte = mensagem->parts[static_cast<std::size_t>(*pos)];
        parte = paraNuvem(parte, enviado);
      }
    }
    mensagem->updatedAt = NucleoDoEstado::nowMs();
    co_await nucleo(s).db.upsertMessage(*mensagem);
    _trocarMensagemAberta(*mensagem);

    if (auto it = resposta.find("conversation"); it != resposta.end() && it->is_object()) {
      const auto revisao = campo::inteiro(*it, "revision");
      if (revisao && *revisao > 0) {
        // Read again before writing: a sync may have changed it meanwhile.
        auto guarda = sincronizacaoDaConta(s)._guardarRevisao(conversa.id(), *revisao);
        co_await std::move(guarda);
      }
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    g_debug("[arquivo-sync] anexo ficou local: %s", textoDaFalha(std::current_exception()).c_str());
  }
}

base::Tarefa<void> EspelhoDaConta::subirAnexosLegadosDaDazudir(Conversation conversa, std::string idRemoto,
                                                               Message mensagem) {
  auto& s = app();
  bool temLocal = false;
  for (const auto& p : mensagem.parts)
    if ((p.type() == "image" || p.type() == "doc") && !p.naNuvem()) temLocal = true;
  if (!temLocal) co_return;
  const auto dono = sincronizacaoDaConta(s).contaDasConversas();
  auto pedido = MensagensApi::instance().credencial();
  auto credencial = co_await std::move(pedido);
  if (!credencial || sincronizacaoDaConta(s).contaDasConversas() != dono) co_return;
  ZiVidu cliente(credencial->endereco, credencial->chave, ZiVidu::limitePadrao);
  const std::string idDaMensagem = mensagem.id();
  auto envio = _subirAnexosRecentes(cliente, std::move(conversa), std::move(idRemoto), std::move(mensagem), idDaMensagem);
  co_await std::move(envio);
}

} // namespace zerezi
