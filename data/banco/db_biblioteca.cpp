// The media library's queries: the library has no table of its own, it is
// read out of the message parts.
#include <glib.h>

#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/banco/db_privado.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/message.hpp"

namespace fs = std::filesystem;

namespace zerezi {

namespace {

namespace campo = base::campo;

using banco::lerLinhas;
using sqlite::Conexao;

std::int64_t agoraMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// `\`, `%` and `_` escaped for LIKE ... ESCAPE '\'.
std::string escaparLike(std::string_view texto) {
  std::string r;
  r.reserve(texto.size());
  for (char c : texto) {
    if (c == '\\' || c == '%' || c == '_') r += '\\';
    r += c;
  }
  return r;
}

std::string ultimoSegmento(std::string_view caminho) {
  while (!caminho.empty() && (caminho.back() == '/' || caminho.back() == '\\')) caminho.remove_suffix(1);
  auto barra = caminho.find_last_of("/\\");
  return base::aparar(barra == std::string_view::npos ? caminho : caminho.substr(barra + 1));
}

// A path segment as the address means it: percent escapes decoded, kept
// as written when they do not decode to text or hide a slash.
std::string semEscapes(const std::string& segmento) {
  char* d = g_uri_unescape_string(segmento.c_str(), "/");
  if (!d) return segmento;
  std::string r = g_utf8_validate(d, -1, nullptr) ? std::string(d) : segmento;
  g_free(d);
  return r;
}

// The name of a remote file from its address: the last segment of the
// address's path, or of the text when it is no address.
std::string nomeDoEndereco(const std::string& texto) {
  auto esquema = texto.find("://");
  if (esquema == std::string::npos) return ultimoSegmento(texto);
  auto fimDoHost = texto.find_first_of("/?#", esquema + 3);
  if (fimDoHost == std::string::npos || texto[fimDoHost] != '/') return {};
  auto fim = texto.find_first_of("?#", fimDoHost);
  auto caminho = std::string_view(texto).substr(fimDoHost, fim == std::string::npos ? fim : fim - fimDoHost);
  return semEscapes(ultimoSegmento(caminho));
}

// Errors count as no file: one unreadable folder must not fail the page.
bool existe(const std::string& caminho) {
  std::error_code ec;
  return !caminho.empty() && fs::exists(caminho, ec);
}

std::int64_t tamanhoDoArquivo(const std::string& caminho) {
  std::error_code ec;
  if (caminho.empty() || !fs::is_regular_file(caminho, ec)) return 0;
  auto n = fs::file_size(caminho, ec);
  return ec ? 0 : static_cast<std::int64_t>(n);
}

bool ehMidiaContada(const std::string& tipo) { return tipo == "image" || tipo == "doc" || tipo == "media_deleted"; }

// The items of one message, in the order of its parts.
void itensDaMensagem(const Message& m, const std::string& titulo, std::vector<ItemDaBiblioteca>& saida) {
  for (std::size_t i = 0; i < m.parts.size(); ++i) {
    const auto& p = m.parts[i];
    ItemDaBiblioteca it;
    it.id = m.id() + ":" + std::to_string(i);
    it.conversaId = m.conversationId;
    it.mensagemId = m.id();
    it.indice = static_cast<int>(i);
    it.tituloDaConversa = titulo;
    it.criadoEm = m.createdAt;
    if (p.type() == "arquivo_remoto") {
      auto endereco = base::aparar(p.text().value_or(""));
      if (endereco.empty()) continue;
      it.caminho = endereco;
      it.mime = "application/octet-stream";
      auto nome = base::aparar(p.nome().value_or(""));
      it.nome = nome.empty() ? nomeDoEndereco(endereco) : nome;
      it.storage = "remoto";
      it.origem = OrigemImagem::gerada;
      it.remoto = true;
    } else if (p.type() == "video_gerado") {
      auto info = p.infoDoVideo();
      std::string caminho = base::aparar(p.path().value_or(""));
      if (!existe(caminho)) caminho.clear();
      if (caminho.empty() && campo::texto(info, "estado") != "pronto") continue;
      it.caminho = caminho;
      it.mime = "video/mp4";
      std::string id = p.text().value_or("");
      std::string prefixo = base::cortarUtf16(id, 8);
      while (base::comprimentoUtf16(prefixo) < 8) prefixo += ' ';
      it.nome = "video-gerado-" + prefixo + ".mp4";
      if (!caminho.empty()) {
        it.tamanho = tamanhoDoArquivo(caminho);
      } else {
        it.tamanho = campo::inteiro(info, "bytes").value_or(0);
      }
      auto nuvem = campo::formaDeTexto(info, "cloud_id");
      if (!nuvem.empty()) it.cloudId = nuvem;
      it.storage = "video";
      it.origem = OrigemImagem::gerada;
      it.sensivel = p.sensitive() || campo::booleano(info, "sensivel", false);
      it.videoId = id;
      it.duracao = campo::numero(info, "duracao").value_or(0);
    } else if (p.type() == "image" || p.type() == "doc") {
      auto caminho = base::aparar(p.path().value_or(""));
      if (caminho.empty()) continue;
      if (p.remoteIndex()) {
        it.indiceRemoto = *p.remoteIndex();
      } else {
        std::int64_t antes = 0;
        for (std::size_t j = 0; j < i; ++j) antes += ehMidiaContada(m.parts[j].type()) ? 1 : 0;
        it.indiceRemoto = antes;
      }
      it.caminho = caminho;
      it.mime = p.mime().value_or("application/octet-stream");
      it.nome = p.nome() ? base::aparar(*p.nome()) : ultimoSegmento(caminho);
      it.tamanho = p.tamanho() ? *p.tamanho() : tamanhoDoArquivo(caminho);
      it.cloudId = p.cloudId();
      it.storage = p.storage();
      it.origem = biblioteca::origemDaParte(m, p);
      it.sensivel = p.sensitive();
    } else {
      continue;
    }
    if (p.type() != "image" && p.type() != "doc") it.indiceRemoto = -1;
    saida.push_back(std::move(it));
  }
}

std::optional<Message> lerMensagem(Conexao& k, const std::string& id) {
  auto cmd = k.preparar("SELECT * FROM messages WHERE id = ? LIMIT 1");
  cmd.ligar(1, id);
  auto linhas = lerLinhas(cmd);
  if (linhas.empty()) return std::nullopt;
  return Message::fromRow(linhas.front());
}

void atualizarLinha(Conexao& k, const Message& m) {
  auto linha = m.toRow();
  std::string sets;
  for (const auto& [nome, valor] : linha) {
    if (nome == "id") continue;
    sets += (sets.empty() ? "" : ", ") + nome + " = ?";
  }
  auto cmd = k.preparar("UPDATE messages SET " + sets + " WHERE id = ?");
  int i = 1;
  for (const auto& [nome, valor] : linha) {
    if (nome != "id") cmd.ligar(i++, valor);
  }
  cmd.ligar(i, m.id());
  cmd.executar();
}

std::optional<std::int64_t> indiceValido(std::int64_t indice) {
  if (indice < 0) return std::nullopt;
  return indice;
}

// The forms in which `content_json` may hold a path: as written, and as
// JSON writes it inside a string (quotes, backslashes and control
// characters escaped, and the all-ASCII form as well).
std::vector<std::string> formasDoCaminho(const std::string& caminho) {
  std::vector<std::string> r{caminho};
  auto acrescentar = [&r](std::string s) {
    if (s.size() >= 2) s = s.substr(1, s.size() - 2);
    if (std::find(r.begin(), r.end(), s) == r.end()) r.push_back(std::move(s));
  };
  nlohmann::json j = caminho;
  acrescentar(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  acrescentar(j.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
  return r;
}

std::int64_t referenciasAo(Conexao& k, const std::string& caminho) {
  auto formas = formasDoCaminho(caminho);
  std::string sql = "SELECT COUNT(*) AS total FROM messages WHERE ";
  for (std::size_t i = 0; i < formas.size(); ++i) sql += (i ? " OR " : "") + std::string("content_json LIKE ? ESCAPE '\\'");
  auto cmd = k.preparar(sql);
  for (std::size_t i = 0; i < formas.size(); ++i) cmd.ligar(static_cast<int>(i + 1), "%" + escaparLike(formas[i]) + "%");
  if (!cmd.passo()) return 0;
  return cmd.inteiro(0);
}

} // namespace

base::Tarefa<PaginaDaBiblioteca> Db::listarImagensDaBiblioteca(std::string conta, std::optional<std::string> conversaId,
                                                               int tamanhoDaPagina) {
  auto lista = listarImagensDaBiblioteca(std::move(conta), std::move(conversaId), tamanhoDaPagina, OpcoesDaBiblioteca{});
  auto pagina = co_await std::move(lista);
  co_return pagina;
}

base::Tarefa<PaginaDaBiblioteca> Db::listarImagensDaBiblioteca(std::string conta, std::optional<std::string> conversaId,
                                                               int tamanhoDaPagina, OpcoesDaBiblioteca o) {
  std::vector<std::string> condicoes;
  std::vector<sqlite::Valor> parametros;
  condicoes.push_back(
      "(m.content_json LIKE ? ESCAPE '\\' OR m.content_json LIKE ? ESCAPE '\\' OR m.content_json LIKE ? ESCAPE '\\' "
      "OR m.content_json LIKE ? ESCAPE '\\')");
  for (const char* padrao : {R"(%"type":"image"%)", R"(%"type":"doc"%)", R"(%"type":"arquivo\_remoto"%)",
                             R"(%"type":"video\_gerado"%)"})
    parametros.emplace_back(std::string(padrao));
  condicoes.push_back("m.role IN ('user', 'assistant')");
  auto conversa = base::aparar(conversaId.value_or(""));
  if (!conversa.empty()) {
    condicoes.push_back("m.conversation_id = ?");
    parametros.emplace_back(conversa);
  }
  auto chave = base::minusculasAscii(base::aparar(conta));
  if (!chave.empty()) {
    condicoes.push_back("(LOWER(c.conta) = ? OR c.conta = '')");
    parametros.emplace_back(chave);
  } else {
    condicoes.push_back("c.conta = ''");
  }
  if (o.filtro == FiltroBiblioteca::recebidas) condicoes.push_back("m.role = 'assistant'");
  if (o.filtro == FiltroBiblioteca::enviadas) condicoes.push_back("m.role = 'user'");
  if (o.inicio) {
    condicoes.push_back("m.created_at >= ?");
    parametros.emplace_back(*o.inicio);
  }
  if (o.fimExclusivo) {
    condicoes.push_back("m.created_at < ?");
    parametros.emplace_back(*o.fimExclusivo);
  }
  std::string onde;
  for (const auto& c : condicoes) onde += (onde.empty() ? "" : " AND ") + c;
  const int n = std::max(0, tamanhoDaPagina);
  const int offset = std::max(0, o.offset);
  parametros.emplace_back(static_cast<std::int64_t>(n) + 1);
  parametros.emplace_back(static_cast<std::int64_t>(offset));
  std::string sql = "SELECT m.*, c.title AS conversation_title FROM messages m JOIN conversations c ON c.id = "
                    "m.conversation_id WHERE " +
                    onde + " ORDER BY m.created_at DESC, m.id DESC LIMIT ? OFFSET ?";

  auto c = co_await db();
  // Decoding and the file look-ups run on the worker with the query.
  auto consulta = c->executar([sql, p = std::move(parametros), n, offset](Conexao& k) {
    auto cmd = k.preparar(sql);
    cmd.ligarTodos(p);
    auto linhas = lerLinhas(cmd);
    PaginaDaBiblioteca pagina;
    pagina.temMais = static_cast<int>(linhas.size()) > n;
    if (pagina.temMais) linhas.resize(n);
    for (const auto& l : linhas) {
      auto m = Message::fromRow(l);
      auto titulo = base::aparar(textoDaColuna(l, "conversation_title").value_or(""));
      itensDaMensagem(m, titulo.empty() ? "Nova conversa" : titulo, pagina.itens);
    }
    pagina.proximoOffset = offset + static_cast<int>(linhas.size());
    return pagina;
  });
  auto pagina = co_await std::move(consulta);
  co_return pagina;
}

base::Tarefa<void> Db::atualizarStorageDaBiblioteca(ItemDaBiblioteca item, std::optional<std::int64_t> indiceRemoto,
                                                    std::string storage, std::optional<std::string> cloudId) {
  if (leitor()) {
    nlohmann::json dados = {{"mensagem_id", item.mensagemId}, {"indice", item.indice},
                            {"indice_remoto", item.indiceRemoto}, {"caminho", item.caminho},
                            {"mime", item.mime},          {"nome", item.nome},
                            {"tamanho", item.tamanho},    {"storage", storage}};
    dados["cloud_id"] = cloudId ? nlohmann::json(*cloudId) : nlohmann::json(nullptr);
    dados["remote_index"] = indiceRemoto ? nlohmann::json(*indiceRemoto) : nlohmann::json(nullptr);
    auto envio = enviar("atualizar_storage_biblioteca", std::move(dados));
    co_await std::move(envio);
    co_return;
  }
  auto c = co_await db();
  auto escrita = c->executar([item = std::move(item), indiceRemoto, storage = std::move(storage),
                              cloudId = std::move(cloudId)](Conexao& k) {
    auto m = lerMensagem(k, item.mensagemId);
    if (!m || item.indice < 0 || item.indice >= static_cast<int>(m->parts.size())) return;
    const auto& p = m->parts[item.indice];
    auto indice = indiceRemoto ? indiceRemoto : (p.remoteIndex() ? p.remoteIndex() : indiceValido(item.indiceRemoto));
    auto caminho = p.path() && !p.path()->empty() ? *p.path() : item.caminho;
    auto mime = p.mime() && !p.mime()->empty() ? *p.mime() : item.mime;
    if (p.type() == "image") {
      m->parts[item.indice] =
          ContentPart::image(mime, caminho, cloudId, p.fonte(), std::nullopt, indice, p.sensitive(), storage);
    } else if (p.type() == "doc") {
      ContentPart::Campos d;
      d.type = "doc";
      d.path = caminho;
      d.mime = mime;
      d.nome = p.nome() && !p.nome()->empty() ? *p.nome() : item.nome;
      d.tamanho = p.tamanho() ? *p.tamanho() : item.tamanho;
      d.lido = p.lido();
      d.motivo = p.motivo();
      d.remoteIndex = indice;
      d.cloudId = cloudId;
      d.sensitive = false;
      d.storage = storage;
      m->parts[item.indice] = ContentPart(std::move(d));
    } else {
      return;
    }
    m->updatedAt = agoraMs();
    atualizarLinha(k, *m);
  });
  co_await std::move(escrita);
}

base::Tarefa<std::vector<std::string>> Db::excluirMidiasDaBiblioteca(std::vector<ItemDaBiblioteca> itens) {
  if (leitor()) {
    auto lista = nlohmann::json::array();
    for (const auto& it : itens) {
      lista.push_back({{"mensagem_id", it.mensagemId}, {"indice", it.indice}, {"indice_remoto", it.indiceRemoto},
                       {"caminho", it.caminho}});
    }
    auto envio = enviar("excluir_midias", {{"itens", std::move(lista)}});
    auto resposta = co_await std::move(envio);
    std::vector<std::string> r;
    if (resposta.is_array()) {
      for (const auto& v : resposta) r.push_back(v.is_string() ? v.get<std::string>() : v.dump());
    }
    co_return r;
  }
  if (itens.empty()) co_return std::vector<std::string>{};
  // By message, in the order first met.
  std::vector<std::pair<std::string, std::vector<ItemDaBiblioteca>>> grupos;
  for (auto& it : itens) {
    auto g = std::find_if(grupos.begin(), grupos.end(), [&](const auto& x) { return x.first == it.mensagemId; });
    if (g == grupos.end()) {
      grupos.push_back({it.mensagemId, {}});
      g = std::prev(grupos.end());
    }
    g->second.push_back(std::move(it));
  }
  auto c = co_await db();
  auto exclusao = c->executar([grupos = std::move(grupos)](Conexao& k) {
    std::vector<std::string> lembrados;
    {
      sqlite::Transacao t(k);
      for (const auto& [id, doGrupo] : grupos) {
        auto m = lerMensagem(k, id);
        if (!m) continue;
        bool mudou = false;
        for (const auto& it : doGrupo) {
          if (it.indice < 0 || it.indice >= static_cast<int>(m->parts.size())) continue;
          const auto& p = m->parts[it.indice];
          if (p.type() != "image" && p.type() != "doc") continue;
          auto caminho = base::aparar(p.path().value_or(""));
          if (!caminho.empty() && std::find(lembrados.begin(), lembrados.end(), caminho) == lembrados.end())
            lembrados.push_back(caminho);
          ContentPart::Campos marca;
          marca.type = "media_deleted";
          marca.storage = "local";
          marca.sensitive = false;
          marca.remoteIndex = p.remoteIndex() ? p.remoteIndex() : indiceValido(it.indiceRemoto);
          m->parts[it.indice] = ContentPart(std::move(marca));
          mudou = true;
        }
        if (!mudou) continue;
        m->updatedAt = agoraMs();
        atualizarLinha(k, *m);
      }
      t.confirmar();
    }
    std::vector<std::string> soltos;
    for (const auto& caminho : lembrados) {
      if (referenciasAo(k, caminho) == 0) soltos.push_back(caminho);
    }
    return soltos;
  });
  auto soltos = co_await std::move(exclusao);
  co_return soltos;
}

} // namespace zerezi
