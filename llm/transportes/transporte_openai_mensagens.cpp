// The history in the OpenAI chat-completions shape.
#include "base/texto.hpp"
#include "llm/transportes/transporte_chat.hpp"

namespace zerezi {

namespace {

using transporte::ojson;

constexpr const char* kNotaImagemNaProxima = "[a imagem deste resultado segue na próxima mensagem]";

ojson parteDeImagem(const std::string& mime, const std::string& base64) {
  return {{"type", "image_url"}, {"image_url", {{"url", "data:" + mime + ";base64," + base64}}}};
}

ojson parteDeArquivo(const DocumentoAnexado& d) {
  return {{"type", "file"}, {"file", {{"filename", d.nome}, {"file_data", "data:" + d.mime + ";base64," + d.base64}}}};
}

void resultadosDaFerramenta(const OutMessage& m, std::size_t indice,
                            const std::set<std::pair<std::size_t, std::size_t>>& viajam, bool builtin, ojson& saida) {
  ojson seguinte = ojson::array();
  for (std::size_t j = 0; j < m.respostas.size(); ++j) {
    const RespostaFerramenta& r = m.respostas[j];
    ojson item = {{"role", "tool"}, {"tool_call_id", r.id}};
    if (r.imagens.empty()) {
      item["content"] = r.texto;
    } else if (!viajam.contains({indice, j})) {
      item["content"] = r.texto + "\n" + transporte::kNotaImagemOmitida;
    } else if (builtin) {
      ojson partes = ojson::array({{{"type", "text"}, {"text", r.texto}}});
      for (const auto& img : r.imagens) partes.push_back(parteDeImagem(img.mime, img.base64));
      item["content"] = std::move(partes);
    } else {
      // Most endpoints take images only in user messages.
      item["content"] = r.texto + "\n" + kNotaImagemNaProxima;
      seguinte.push_back({{"type", "text"}, {"text", "[imagem devolvida pela ferramenta " + r.nome + "]"}});
      for (const auto& img : r.imagens) seguinte.push_back(parteDeImagem(img.mime, img.base64));
    }
    saida.push_back(std::move(item));
  }
  if (!seguinte.empty()) saida.push_back({{"role", "user"}, {"content", std::move(seguinte)}});
}

ojson pedidosDoAssistente(const OutMessage& m) {
  ojson chamadas = ojson::array();
  for (const auto& p : m.pedidos) {
    chamadas.push_back({{"id", p.id},
                        {"type", "function"},
                        {"function", {{"name", p.nome}, {"arguments", transporte::codificar(p.argumentos.json())}}}});
  }
  return {{"role", "assistant"},
          {"content", m.content.empty() ? ojson(nullptr) : ojson(m.content)},
          {"tool_calls", std::move(chamadas)}};
}

} // namespace

ojson OpenAiCompat::_mensagens(const std::vector<OutMessage>& messages, const std::string& system,
                               FormaDasMensagens forma) {
  const auto [builtin, extras] = forma;
  ojson saida = ojson::array();
  if (!base::aparar(system).empty()) saida.push_back({{"role", "system"}, {"content", system}});
  std::ptrdiff_t ultimaDaPessoa = -1;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (messages[i].role == "user") ultimaDaPessoa = static_cast<std::ptrdiff_t>(i);
  }
  const auto viajam = transporte::resultadosComImagemQueViajam(messages);

  for (std::size_t i = 0; i < messages.size(); ++i) {
    const OutMessage& m = messages[i];
    if (m.role == "tool") {
      resultadosDaFerramenta(m, i, viajam, builtin, saida);
      continue;
    }
    if (!m.pedidos.empty()) {
      saida.push_back(pedidosDoAssistente(m));
      continue;
    }
    ojson campos = ojson::object();
    if (extras && m.role == "user" && m.textoPublico) {
      campos["_zerezi_display_content"] = *m.textoPublico;
      if (static_cast<std::ptrdiff_t>(i) == ultimaDaPessoa && !m.mencoesPublicas.empty()) {
        ojson mencoes = ojson::array();
        for (const auto& me : m.mencoesPublicas) mencoes.push_back(me.json());
        campos["_zerezi_user_metadata"] = std::move(mencoes);
      }
    }
    ojson item = {{"role", m.role}};
    if (m.images.empty() && m.documentos.empty()) {
      item["content"] = m.content;
      item.update(campos);
    } else {
      item.update(campos);
      ojson partes = ojson::array();
      if (!m.content.empty()) partes.push_back({{"type", "text"}, {"text", m.content}});
      for (const auto& img : m.images) partes.push_back(parteDeImagem(img.mime, img.base64));
      for (const auto& d : m.documentos) partes.push_back(parteDeArquivo(d));
      item["content"] = std::move(partes);
    }
    saida.push_back(std::move(item));
  }
  return saida;
}

} // namespace zerezi
