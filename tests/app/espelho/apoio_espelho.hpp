#pragma once
// A state signed in to the fake service, with files and messages to upload.
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/app/operacoes/apoio.hpp"

namespace teste {

class ComEspelho : public ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    entrarNaConta();
  }

  std::string arquivo(const std::string& nome, std::size_t bytes) {
    const auto caminho = raiz_ + "/" + nome;
    std::ofstream out(caminho, std::ios::binary);
    out << std::string(bytes, 'x');
    return caminho;
  }

  static zerezi::ContentPart doc(const std::string& caminho, const std::string& nome, bool sensivel = false) {
    zerezi::ContentPart::Campos c;
    c.type = "doc";
    c.path = caminho;
    c.nome = nome;
    c.sensitive = sensivel;
    return zerezi::ContentPart(c);
  }
  static zerezi::ContentPart imagem(const std::string& caminho, bool sensivel = false) {
    return zerezi::ContentPart::image("image/png", caminho, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                      sensivel);
  }

  zerezi::Message mensagem(const zerezi::Conversation& c, const std::string& papel,
                           std::vector<zerezi::ContentPart> partes) {
    zerezi::Message m(zerezi::NucleoDoEstado::newId(), c.id(), papel, std::move(partes), 1000, 1000);
    base::rodar(db->upsertMessage(m));
    return m;
  }
  std::vector<zerezi::Message> mensagensDe(const zerezi::Conversation& c) {
    return base::rodar(db->listMessages(c.id()));
  }

  zerezi::ZiVidu cliente() const { return zerezi::ZiVidu(servico.endereco(), "chave-1"); }

  std::vector<const fakes::PedidoAoServico*> pedidosA(const std::string& metodo, const std::string& caminho) const {
    std::vector<const fakes::PedidoAoServico*> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == caminho) r.push_back(&p);
    return r;
  }
};

} // namespace teste
