unit A;
end.