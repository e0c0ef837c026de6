test.ok('placeholder', true);
